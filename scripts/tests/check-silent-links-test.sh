#!/usr/bin/env bash
# The silent-default guard on its fixtures. silent-links-fixture holds a link header whose
# defaults meet every case: reasons above and trailing (passed), a description that gives no
# reason, a bare default, a multi-line declaration under a comment with parentheses (failed);
# a destructor, an out-of-line and a pure method (never listed); an override behind a comment
# with parentheses and one by the program's template mixin (not silent); an override of the
# same name in an unrelated class, one in a test's fake and one in a class of a link that is
# never installed (silent all the same); a gate installed through SetHookGateLinks from a
# header not named as a link header (listed). silent-links-explained holds one silent default
# with its reason and passes. --report prints the same and never fails; --list lists all.
# A pending list naming every unexplained default passes (the gate of Hooks.h);
# one that leaves one out or names a
# default that is explained or not silent fails, naming the line.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
check="$top/scripts/check-silent-links.py"
fail=0
# The tree itself: every silent default says its reason or stands in the pending list.
if ! tree=$(python3 "$check" --root "$top"); then echo "the tree fails the silent-default check:"; echo "$tree"; fail=1; fi
out=$(python3 "$check" --root "$here/silent-links-fixture")
status=$?
[[ $status -ne 0 ]] || { echo "the fixture passed the silent-default check"; fail=1; }
expect() {
  if ! grep -qF "$1" <<<"$out"; then echo "missing from the fixture's report: $1"; fail=1; fi
}
refuse() {
  if grep -qF "$1" <<<"$out"; then echo "the fixture's report names $1, which it must not:"; echo "$out"; fail=1; fi
}
for m in Unexplained Bare SameNameElsewhere OnlyTestsOverride; do
  expect "ThingLinks::$m is silent (no installed link overrides it) and its default gives no reason"
done
expect "Source/Low/ThingLinks.h:28: ThingLinks::MultiLine is silent"
expect "Source/Low/NeverLinks.h:7: NeverLinks::NeverInstalled is silent"
expect "Source/Gate/Hooks.h:6: HookGate::Hooked is silent"
for m in IsExplainedAbove IsExplainedTrailing HookedExplained OverriddenBehindComment ByMixin OutOfLine Pure '~ThingLinks' PlainShape; do
  refuse "$m"
done
expect "silent link defaults: 10, 7 without a reason"
out=$(python3 "$check" --root "$here/silent-links-fixture" --report)
[[ $? -eq 0 ]] || { echo "--report failed"; fail=1; }
expect "ThingLinks::Unexplained is silent"
out=$(python3 "$check" --root "$here/silent-links-fixture" --list)
[[ $? -eq 0 ]] || { echo "--list failed"; fail=1; }
expect "Source/Low/ThingLinks.h:10: ThingLinks::IsExplainedAbove"
expect "Source/Low/ThingLinks.h:13: ThingLinks::Unexplained  [no reason]"
refuse "OverriddenBehindComment"
out=$(python3 "$check" --root "$here/silent-links-explained")
status=$?
[[ $status -eq 0 ]] || { echo "the explained fixture failed the check:"; echo "$out"; fail=1; }
expect "silent link defaults: 1, 0 without a reason"
pending=$here/silent-links-pending
run_pending() { out=$(python3 "$check" --root "$pending/$1" --pending "$pending/$2" ${3:-}); status=$?; }
run_pending gate covers.txt
[[ $status -eq 0 ]] || { echo "a pending list naming every unexplained default failed:"; echo "$out"; fail=1; }
expect "silent link defaults: 3, 0 without a reason, 2 pending"
refuse "is silent (no installed"
run_pending gate covers.txt --list
expect "Source/Gate/Hooks.h:6: HookGate::Hooked  [pending]"
run_pending gate stale.txt
[[ $status -ne 0 ]] || { echo "a stale pending list passed"; fail=1; }
expect "stale.txt:4: HookGate::HookedExplained is no silent default without a reason any more"
refuse "is silent (no installed"
run_pending gate missing.txt
[[ $status -ne 0 ]] || { echo "a pending list leaving an unexplained default out passed"; fail=1; }
expect "HookGate::Waiting is silent (no installed link overrides it)"
refuse "HookGate::Hooked is silent"
[[ $fail -eq 0 ]] && echo "silent-default check test passed"
exit $fail

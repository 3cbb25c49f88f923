#!/usr/bin/env bash
# The status path check passes on the tree's docs/STATUS.md and fails on its fixture, whose
# status file names a stale folder relative to its list's path (Game/Chr/Motion beside
# Source/Chr), one relative to a parent of it (Core/Util beside ClassLibrary/Core/Kernel),
# a stale folder of "Source/Model and its Draw, Flver folders" (Flver) and a stale rooted
# path (Source/Gone); the names that exist (Source/ChrMotion, Core/Text, Draw) and the
# words of prose or of a list without a path pass.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
fail=0
if ! out=$(python3 "$top/scripts/check-status-paths.py"); then
  echo "the tree's status file names paths that do not exist:"; echo "$out"; fail=1
fi
out=$(python3 "$top/scripts/check-status-paths.py" --root "$here/status-fixture")
status=$?
[[ $status -ne 0 ]] || { echo "the fixture passed the status path check"; fail=1; }
expect() {
  if ! grep -qF "$1" <<<"$out"; then echo "missing from the fixture's report: $1"; fail=1; fi
}
expect "docs/STATUS.md:3: Game/Chr/Motion names nothing in the tree (looked for Source/Chr/Game/Chr/Motion, Source/ChrMotion/Game/Chr/Motion, Source/Game/Chr/Motion)"
expect "docs/STATUS.md:4: Core/Util names nothing in the tree"
expect "docs/STATUS.md:5: Flver names nothing in the tree (looked for Source/Model/Flver)"
expect "docs/STATUS.md:6: Source/Gone names nothing in the tree"
lines=$(grep -c . <<<"$out")
if [[ $lines -ne 4 ]]; then echo "the fixture's report names more than its four stale names:"; echo "$out"; fail=1; fi
[[ $fail -eq 0 ]] && echo "status path check test passed"
exit $fail

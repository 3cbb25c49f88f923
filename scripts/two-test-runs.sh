#!/usr/bin/env bash
# two-test-runs.sh [ctest arguments...]: the test command run twice at the same time on one
# machine, in this checkout and in a second clone of its current commit, as two developers
# (or a developer and CI) would; both must pass. The peer checks bind fixed ports on loopback
# addresses: each runs on a loopback network of its own (scripts/own-loopback.py), so the
# two runs' checks never meet.
#   The clone:  GW_SECOND_CLONE (default build/second-clone), made with `git clone --shared`
#               and moved to this checkout's commit (uncommitted changes are not in it).
#   Arguments:  go to both runs' ctest (scripts/run-tests.sh), e.g. -L program -R between_peers.
#   GW_TEST_TARGETS: the ninja targets both runs build (default: every target).
# Logs: build/two-test-runs-first.log and -second.log. Exit 0 when both runs passed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
clone=${GW_SECOND_CLONE:-$top/build/second-clone}
commit=$(git -C "$top" rev-parse HEAD)
if [[ ! -d "$clone/.git" ]]; then
  git clone --quiet --shared --no-checkout "$top" "$clone" || exit 1
fi
git -C "$clone" fetch --quiet "$top" "$commit" && git -C "$clone" checkout --quiet --force "$commit" || exit 1
mkdir -p "$top/build"
first=$top/build/two-test-runs-first.log
second=$top/build/two-test-runs-second.log
echo "two test runs at once: $top and $clone (commit ${commit:0:12}), ctest $*"
bash "$top/scripts/run-tests.sh" "$@" >"$first" 2>&1 &
one=$!
bash "$clone/scripts/run-tests.sh" "$@" >"$second" 2>&1 &
two=$!
wait $one
a=$?
wait $two
b=$?
for run in "first $a $first" "second $b $second"; do
  set -- $run
  echo "$1 run: exit $2 ($(grep -E 'tests passed|tests failed' "$3" | tail -1))"
done
if ((a != 0 || b != 0)); then
  echo "two-test-runs: a run failed; see $first and $second" >&2
  exit 1
fi
echo "two-test-runs: both runs passed"

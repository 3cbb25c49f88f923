#!/usr/bin/env bash
# The test command: installs what is missing, builds the test tree and runs every test program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
t0=$SECONDS
"$top/scripts/setup-packages.sh"
t1=$SECONDS
# GW_TEST_TARGETS (ninja targets, space-separated) builds only those: for a run of a few
# tests (scripts/two-test-runs.sh); unset, the whole tree.
# shellcheck disable=SC2086
"$top/scripts/build.sh" test ${GW_TEST_TARGETS:-}
t2=$SECONDS
status=0
(cd "$top/build/test" && ctest --output-on-failure -j "${GW_JOBS:-$(nproc)}" "$@") || status=$?
t3=$SECONDS
if [[ -n "${GW_TIMES:-}" ]]; then echo "tests $((t3 - t2))" >>"$GW_TIMES"; fi
echo "time: packages $((t1 - t0))s, build $((t2 - t1))s, tests $((t3 - t2))s"
exit $status

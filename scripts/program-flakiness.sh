#!/usr/bin/env bash
# program-flakiness.sh [N] [ctest arguments...]: runs the `program` label of the test tree
# N times in a row (5 when not given) and prints, by name, every check that failed and in
# how many of the runs. Run it before a stop that changes program checks; CI does not.
#   scripts/program-flakiness.sh                 the whole label, five times (hours of CPU)
#   scripts/program-flakiness.sh 3 -R peers      three runs of the program checks matching "peers"
# The tree is build/test (GW_BUILD_DIR names another); GW_JOBS sets ctest's parallel jobs
# (default 4). Exit code 0 when every run passed, 1 when any check failed in any run.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=5
if [[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]]; then
  runs=$1
  shift
fi
if [[ $runs -lt 1 ]]; then
  echo "program-flakiness.sh: the number of runs must be 1 or more" >&2
  exit 2
fi
dir=${GW_BUILD_DIR:-$top/build/test}
if [[ ! -f "$dir/CTestTestfile.cmake" ]]; then
  echo "program-flakiness.sh: $dir is no test tree (build it with scripts/build.sh test)" >&2
  exit 2
fi
jobs=${GW_JOBS:-4}
declare -A failed=()
started=$SECONDS
for ((run = 1; run <= runs; run++)); do
  t0=$SECONDS
  (cd "$dir" && ctest -L program -j "$jobs" --output-on-failure "$@") >"$dir/Testing/flakiness-run-$run.log" 2>&1
  status=$?
  # ctest lists the failed tests of its last run as "number:name", one a line.
  names=()
  if [[ $status -ne 0 && -f "$dir/Testing/Temporary/LastTestsFailed.log" ]]; then
    while IFS=: read -r _ name; do
      [[ -n "$name" ]] && names+=("$name")
    done <"$dir/Testing/Temporary/LastTestsFailed.log"
  fi
  if [[ $status -ne 0 && ${#names[@]} -eq 0 ]]; then
    names=("(ctest itself, exit code $status: see $dir/Testing/flakiness-run-$run.log)")
  fi
  for name in "${names[@]}"; do failed[$name]=$((${failed[$name]:-0} + 1)); done
  echo "run $run of $runs: ${#names[@]} failed, $((SECONDS - t0)) s${names[*]:+: ${names[*]}}"
done
echo "$runs runs in $((SECONDS - started)) s"
if [[ ${#failed[@]} -eq 0 ]]; then
  echo "no check failed"
  exit 0
fi
echo "failed checks (runs failed of $runs):"
for name in "${!failed[@]}"; do echo "  ${failed[$name]} $name"; done | sort -k2
exit 1

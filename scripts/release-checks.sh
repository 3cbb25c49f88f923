#!/usr/bin/env bash
# The program checks against the program a player runs: builds the optimised tree
# (build/release, every target: the program, the sample data it is built with and the tools
# the checks run beside it) and runs its program checks (CTest label `program`, the same
# checks as the test tree's, each against build/release's own gloamward). They run on the
# wall clock, as a player's game does (GW_CHECK_WALL_CLOCK=1: no run is given --fixed-step
# unless its check asks for it, saying why beside it); the test tree keeps the fixed step.
# GW_CHECK_WALL_CLOCK=0 runs them on the fixed step instead.
# Arguments go to ctest (for example -R resonance). With GW_TIMES naming a file, the seconds
# of the checks are appended to it (.ci/run reports them).
set -euo pipefail
export GW_CHECK_WALL_CLOCK=${GW_CHECK_WALL_CLOCK:-1}
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" release
dir=$top/build/release
if ! grep -q "gloamward_program_" "$dir/Source/Program/CTestTestfile.cmake" 2>/dev/null; then
  echo "release-checks.sh: $dir has no program checks (configured with GW_PROGRAM_CHECKS=OFF?)" >&2
  exit 2
fi
t0=$SECONDS
status=0
(cd "$dir" && ctest -L program --output-on-failure -j "${GW_JOBS:-$(nproc)}" "$@") || status=$?
if [[ -n "${GW_TIMES:-}" ]]; then echo "release-checks $((SECONDS - t0))" >>"$GW_TIMES"; fi
echo "time: release program checks $((SECONDS - t0))s"
exit $status

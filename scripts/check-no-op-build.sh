#!/usr/bin/env bash
# check-no-op-build.sh [test|release]: the game command run twice builds nothing the second
# time, a build on a finished tree runs no step, and a generator run again (its program newer
# than its files, as after a relink) changes nothing built from what it writes.
#   1. runs the game command (scripts/build.sh, configure and every target) on a fresh tree,
#      as a first start does: the tree is build/<kind>-no-op, made anew;
#   2. runs it again, configure included: no step may run (a second configure that sees the
#      generated sources the first build wrote must not move a unit);
#   3. touches the build-time generators (code page tables, shader assembler, sample data,
#      sample movie) and builds: only their own steps may run, no compile and no link;
#   4. builds again: no step may run.
# Fails naming the steps that ran. The build's output is in build/<kind>-no-op-*.log; the
# fresh tree is removed when the check passes (GW_NO_OP_KEEP=1 keeps it).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
case "$kind" in
  test|release) ;;
  *) echo "check-no-op-build: unknown build kind: $kind" >&2; exit 2 ;;
esac
dir=$top/build/$kind-no-op
log() { echo "$top/build/$kind-no-op-$1.log"; }
# The steps a build ran: ninja's "[n/m] ..." lines, but for the check of the globbed folders
# that every build makes first.
steps() { grep -E '^\[[0-9]+/[0-9]+\] ' "$1" | grep -v 'Re-checking globbed directories' || true; }
build() {
  GW_BUILD_DIR=$dir "$top/scripts/build.sh" "$kind" >"$(log "$1")" 2>&1 || { cat "$(log "$1")"; echo "check-no-op-build: the $1 build failed" >&2; exit 1; }
}
no_step() {
  local ran
  ran=$(steps "$(log "$1")")
  if [[ -n "$ran" ]]; then
    echo "check-no-op-build: the $1 build of a finished $kind tree ran steps:" >&2
    echo "$ran" >&2
    exit 1
  fi
}

mkdir -p "$top/build"
rm -rf "$dir"
build first
build second
no_step second
generators=(tools/cp932gen/cp932gen tools/shaderasm/gw_shaderasm tools/sampledata/sampledata tools/moviegen/moviegen)
for g in "${generators[@]}"; do
  [[ -f "$dir/$g" ]] || { echo "check-no-op-build: no generator $dir/$g" >&2; exit 1; }
  touch "$dir/$g"
done
build generators
others=$(steps "$(log generators)" | grep -vE '\] (Generating the code page 932 tables|Assembling the .* shaders|Writing the sample )' || true)
if [[ -n "$others" ]]; then
  echo "check-no-op-build: generators run again with nothing changed rebuilt:" >&2
  echo "$others" >&2
  exit 1
fi
build last
no_step last
[[ "${GW_NO_OP_KEEP:-}" == 1 ]] || rm -rf "$dir"
echo "check-no-op-build: the game command run twice on a fresh $kind tree builds nothing the second time; generators run again rebuild nothing ($(steps "$(log generators)" | wc -l) generator steps)"

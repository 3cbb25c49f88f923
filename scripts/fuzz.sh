#!/usr/bin/env bash
# fuzz.sh [seconds per harness] [name filter]: builds every libFuzzer harness with clang
# (build/fuzz) and fuzzes each for a bounded time, starting from its seed corpus.
# New corpus entries stay in build/fuzz/work/<name>; a crash input is written to
# build/fuzz/crashes/<name>/ and should be copied beside the harness (fuzz/crashes/<name>/)
# once mended, so the test tree replays it for ever after. Installs clang and libFuzzer
# (scripts/fuzz-packages.txt) when they are missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
filter=${2:-}
dir=$top/build/fuzz
"$top/scripts/setup-packages.sh" "$top/scripts/fuzz-packages.txt"
# ccache (when present) hashes paths relative to the checkout, as scripts/build.sh has it.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DGW_FUZZ=ON -DGW_BUILD_TESTS=OFF ${GW_CMAKE_ARGS:-} >/dev/null
targets=()
while IFS='|' read -r exe corpus crashes; do
  [[ -z "$exe" ]] && continue
  [[ -n "$filter" && "$exe" != *"$filter"* ]] && continue
  targets+=("$(basename "$exe")")
done < "$dir/fuzzers.txt"
((${#targets[@]})) || { echo "no harness matches '$filter'"; exit 1; }
cmake --build "$dir" -j "${GW_JOBS:-$(nproc)}" -- "${targets[@]}"
# GW_FUZZ_PARALLEL=N fuzzes N harnesses at once (one core each); each run's output then goes to
# build/fuzz/logs/<name>.log and its final statistics are printed when it ends.
parallel=${GW_FUZZ_PARALLEL:-1}
logs=$dir/logs
mkdir -p "$logs"
fuzz_one() {
  local exe=$1 corpus=$2 crashes=$3
  local name work out
  name=$(basename "${exe%_fuzz}")
  work=$dir/work/$name
  out=$dir/crashes/$name
  mkdir -p "$work" "$out"
  local seeds=()
  [[ -d "$corpus" ]] && seeds+=("$corpus")
  [[ -d "$crashes" ]] && seeds+=("$crashes")
  # One input that runs 10 s is a hang worth saving (libFuzzer's own default is 1200 s).
  "$exe" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$out/" -print_final_stats=1 \
    "$work" "${seeds[@]}"
}
status=0
running=0
names=()
while IFS='|' read -r exe corpus crashes; do
  [[ -z "$exe" ]] && continue
  [[ -n "$filter" && "$exe" != *"$filter"* ]] && continue
  name=$(basename "${exe%_fuzz}")
  names+=("$name")
  echo "== $name: ${seconds}s"
  if ((parallel <= 1)); then
    if ! fuzz_one "$exe" "$corpus" "$crashes"; then
      echo "!! $name found a failing input in $dir/crashes/$name" >&2
      status=1
    fi
    continue
  fi
  rm -f "$logs/$name.status"
  ( if fuzz_one "$exe" "$corpus" "$crashes" >"$logs/$name.log" 2>&1; then
      echo "ok" >"$logs/$name.status"
    else
      echo "failed" >"$logs/$name.status"
    fi ) &
  running=$((running + 1))
  if ((running >= parallel)); then
    wait -n || true
    running=$((running - 1))
  fi
done < "$dir/fuzzers.txt"
if ((parallel > 1)); then
  wait || true
  for name in "${names[@]}"; do
    echo "== $name"
    grep -E '^(stat::|#[0-9]+ +DONE|Done [0-9]+ runs)' "$logs/$name.log" || true
    if [[ "$(cat "$logs/$name.status" 2>/dev/null)" != ok ]]; then
      echo "!! $name found a failing input in $dir/crashes/$name (log: $logs/$name.log)" >&2
      status=1
    fi
  done
fi
exit $status

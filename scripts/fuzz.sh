#!/usr/bin/env bash
# fuzz.sh [seconds per harness] [name filter]: builds every libFuzzer harness with clang
# (build/fuzz) and fuzzes each for a bounded time, starting from its seed corpus.
# New corpus entries stay in build/fuzz/work/<name>; a crash input is written to
# build/fuzz/crashes/<name>/ and should be copied beside the harness (fuzz/crashes/<name>/)
# once mended, so the test tree replays it for ever after.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
filter=${2:-}
dir=$top/build/fuzz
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
status=0
while IFS='|' read -r exe corpus crashes; do
  [[ -z "$exe" ]] && continue
  [[ -n "$filter" && "$exe" != *"$filter"* ]] && continue
  name=$(basename "${exe%_fuzz}")
  work=$dir/work/$name
  out=$dir/crashes/$name
  mkdir -p "$work" "$out"
  seeds=()
  [[ -d "$corpus" ]] && seeds+=("$corpus")
  [[ -d "$crashes" ]] && seeds+=("$crashes")
  echo "== $name: ${seconds}s"
  # One input that runs 10 s is a hang worth saving (libFuzzer's own default is 1200 s).
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$out/" -print_final_stats=1 \
       "$work" "${seeds[@]}"; then
    echo "!! $name found a failing input in $out" >&2
    status=1
  fi
done < "$dir/fuzzers.txt"
exit $status

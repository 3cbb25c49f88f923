#!/usr/bin/env bash
# plain-tests.sh: builds the kernel's test programs without sanitizers (build/plain, the
# compiler's default flags) and runs them. The heaps' per-thread caches, which the test
# tree's AddressSanitizer switches off in part, and every other path only a build without
# sanitizers takes run here as the game runs them. Only these programs (and the modules
# they link) are built; `cmake --build build/plain` builds the whole tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build/plain
tests=(gw_kernel_tests gw_heap_first_use_tests)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
werror=OFF
if [[ -n "${CI:-}" || "${GW_WERROR:-0}" == 1 ]]; then
  werror=ON
fi
record() { if [[ -n "${GW_TIMES:-}" ]]; then echo "$1 $2" >>"$GW_TIMES"; fi; }
t0=$SECONDS
cmake -S "$top" -B "$dir" -G Ninja -DGW_WERROR=$werror ${GW_CMAKE_ARGS:-} >/dev/null
t1=$SECONDS
record configure-plain $((t1 - t0))
cmake --build "$dir" -j "${GW_JOBS:-$(nproc)}" -- "${tests[@]}"
t2=$SECONDS
record build-plain $((t2 - t1))
regex=$(IFS='|'; echo "^(${tests[*]})\$")
status=0
ctest --test-dir "$dir" -R "$regex" --output-on-failure -j "${GW_JOBS:-$(nproc)}" || status=$?
record tests-plain $((SECONDS - t2))
exit $status

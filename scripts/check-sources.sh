#!/usr/bin/env bash
# check-sources.sh: every source of the tree (engine, game, tools, tests, fuzz harnesses)
# compiles on its own, without the unity units and precompiled headers that hide a missing
# include: a tree is configured file by file in build/sources (nothing is built there) and
# each of its compile commands runs as a syntax-only pass (scripts/check-sources.py).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build/sources
record() { if [[ -n "${GW_TIMES:-}" ]]; then echo "$1 $2" >>"$GW_TIMES"; fi; }
t0=$SECONDS
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG= -DGW_UNITY=OFF -DGW_PCH=OFF \
      -DGW_BUILD_TESTS=ON -DGW_WERROR=ON ${GW_CMAKE_ARGS:-} >/dev/null
status=0
python3 "$top/scripts/check-sources.py" "$dir" "${GW_JOBS:-$(nproc)}" || status=$?
record check-sources $((SECONDS - t0))
exit $status

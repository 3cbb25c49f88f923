#!/usr/bin/env bash
# build.sh <test|release> [ninja targets...]: configures (once) and builds one of the two trees.
#   test     build/test     sanitizers on, tests on  (what the test command runs)
#   release  build/release  optimised, no tests      (what the game command runs)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?usage: build.sh test|release [targets]}
shift
case "$kind" in
  test)    dir=$top/build/test;    args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DGW_SANITIZE=ON -DGW_BUILD_TESTS=ON) ;;
  release) dir=$top/build/release; args=(-DCMAKE_BUILD_TYPE=Release -DGW_BUILD_TESTS=OFF) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
# ccache (when present) hashes paths relative to the checkout, so a clone in another
# folder reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# Configuring again is cheap and picks up changed settings.
cmake -S "$top" -B "$dir" -G Ninja "${args[@]}" ${GW_CMAKE_ARGS:-} >/dev/null
jobs=${GW_JOBS:-$(nproc)}
cmake --build "$dir" -j "$jobs" -- "$@"

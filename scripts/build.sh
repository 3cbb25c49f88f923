#!/usr/bin/env bash
# build.sh <test|release> [ninja targets...]: configures (once) and builds one of the two trees.
#   test     build/test     sanitizers on, tests on  (what the test command runs)
#   release  build/release  optimised, no tests      (what the game command runs)
# With CI set (or GW_WERROR=1) a compiler warning fails the build; GW_WERROR=0 turns that
# off. With GW_TIMES naming a file, the configure and build seconds are appended to it
# (.ci/run reports them). GW_BUILD_DIR names another folder for the tree (the no-op check's
# fresh tree).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?usage: build.sh test|release [targets]}
shift
case "$kind" in
  test)    dir=$top/build/test;    args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DGW_SANITIZE=ON -DGW_BUILD_TESTS=ON) ;;
  release) dir=$top/build/release; args=(-DCMAKE_BUILD_TYPE=Release -DGW_BUILD_TESTS=OFF) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
dir=${GW_BUILD_DIR:-$dir}
# Without CI or GW_WERROR the tree keeps the setting it was configured with (OFF in a new
# tree): the flag is on every compile command, so turning it over rebuilds everything.
werror=()
if [[ -n "${CI:-}" || "${GW_WERROR:-}" == 1 ]]; then
  werror=(-DGW_WERROR=ON)
elif [[ "${GW_WERROR:-}" == 0 ]]; then
  werror=(-DGW_WERROR=OFF)
fi
# ccache (when present) hashes paths relative to the checkout, so a clone in another
# folder reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# Every unit is compiled over a precompiled header; ccache caches such units only when told
# that the header's defines and time macros may be taken as they stand.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
record() { if [[ -n "${GW_TIMES:-}" ]]; then echo "$1 $2" >>"$GW_TIMES"; fi; }
# Configuring again is cheap and picks up changed settings.
t0=$SECONDS
cmake -S "$top" -B "$dir" -G Ninja "${args[@]}" "${werror[@]}" ${GW_CMAKE_ARGS:-} >/dev/null
t1=$SECONDS
record "configure-$kind" $((t1 - t0))
jobs=${GW_JOBS:-$(nproc)}
cmake --build "$dir" -j "$jobs" -- "$@"
record "build-$kind" $((SECONDS - t1))

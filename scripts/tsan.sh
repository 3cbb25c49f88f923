#!/usr/bin/env bash
# tsan.sh: builds the tests of the threaded modules (kernel, system, logging, user
# preferences, file system, the binder archives and the BND3 and BND4 devices, the Win32 layer, the window layer, the Direct3D 9 memory device,
# the draw device, resource loading, the game's file manager, the XML archive loader, the
# HG system, the sound kit, the sound library, the game sound system, the game's graphics manager, the datagram sockets
# and the network middleware's core, the online service's session broker, the world character manager's workers, the save library's sessions, the movie playback layer and player, the effects binding's draw entities, the effect models' remembered bind poses and their uses, the achievement worker, the game session manager, the network steps) with ThreadSanitizer in build/tsan and runs them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build/tsan
tests=(gw_platform_win32_tests gw_platform_window_tests gw_kernel_tests gw_heap_first_use_tests gw_system_tests gw_logging_tests
       gw_userpreference_tests gw_io_tests gw_binder_tests gw_binder3_device_tests gw_binder4_device_tests
       gw_platform_d3d9_tests gw_graphics_tests
       gw_resource_tests gw_res_file_tests gw_serialize_tests gw_vividizorera_tests gw_platform_sound_tests
       gw_vellacord_tests gw_sound_tests gw_gfx_tests gw_wickerline2_tests gw_network_tests gw_chr_tests
       gw_facegen_tests gw_saveload_tests gw_qfx_tests gw_qfx_ze4va_tests gw_sfx_tests gw_sfx_model_tests gw_platform_movie_tests gw_movie_tests gw_user_tests
       gw_platform_live_tests gw_net_tests gw_net_steps_tests)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
werror=OFF
if [[ -n "${CI:-}" || "${GW_WERROR:-0}" == 1 ]]; then
  werror=ON
fi
record() { if [[ -n "${GW_TIMES:-}" ]]; then echo "$1 $2" >>"$GW_TIMES"; fi; }
# Only the listed programs (and the modules they link) are built; GW_TSAN_TESTS tells the
# configuration to leave every other test program, fuzz replay and tool out of this tree.
t0=$SECONDS
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DGW_TSAN=ON \
      -DGW_BUILD_TESTS=ON -DGW_WERROR=$werror "-DGW_TSAN_TESTS=${tests[*]}" >/dev/null
t1=$SECONDS
record configure-tsan $((t1 - t0))
cmake --build "$dir" -j "${GW_JOBS:-$(nproc)}" -- "${tests[@]}"
t2=$SECONDS
record build-tsan $((t2 - t1))
# Races are errors; the suppressions file names the few reports that come from outside the engine.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$top/scripts/tsan.supp ${TSAN_OPTIONS:-}"
cd "$dir"
regex=$(IFS='|'; echo "^(${tests[*]})\$")
status=0
ctest -R "$regex" --output-on-failure -j "${GW_JOBS:-$(nproc)}" || status=$?
record tests-tsan $((SECONDS - t2))
exit $status

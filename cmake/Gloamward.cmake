# Project-wide compiler settings and the helpers every module uses.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(GW_CCACHE ccache)
if(GW_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${GW_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${GW_CCACHE})
endif()

find_program(GW_MOLD mold)
find_program(GW_LLD ld.lld)
if(GW_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(GW_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra -ffp-contract=off -fno-strict-aliasing)

if(GW_FUZZ)
  # Every library of the fuzz tree carries the coverage hooks and both sanitizers;
  # undefined behaviour stops the run, so libFuzzer saves the input that reached it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(GW_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(GW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)

# SDL2 (Debian's libsdl2-dev) serves the window, display and sound layers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GW_SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
# Bullet 3 (Debian's libbullet-dev) under the physics kit layer; its flags carry the
# precision the library was built with.
pkg_check_modules(GW_BULLET REQUIRED IMPORTED_TARGET GLOBAL bullet)

# Every module root below the source tree whose directories may hold modules.
set(GW_MODULE_ROOTS Math Platform ClassLibrary ApplicationLibrary Source tools bench)

# Collects the directories that hold a CMakeLists.txt, outside tests/ folders.
function(gw_discover_modules out)
  set(dirs)
  foreach(root IN LISTS GW_MODULE_ROOTS)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS
         RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt
         ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
    foreach(f IN LISTS lists)
      if(f MATCHES "(^|/)tests/")
        continue()
      endif()
      get_filename_component(d ${f} DIRECTORY)
      list(APPEND dirs ${d})
    endforeach()
  endforeach()
  list(SORT dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# Engine and game code is compiled with Shift-JIS narrow literals. The platform
# layers hold no Japanese text and compile without it (they may use <chrono>).
# clang has no code-page switch: the fuzz build (GW_FUZZ, clang only) leaves it out, so
# the few Japanese narrow literals differ there; harnesses keep away from them.
function(gw_engine_flags target scope)
  if(NOT GW_FUZZ)
    target_compile_options(${target} ${scope} -fexec-charset=CP932)
  endif()
endfunction()

# gw_add_module(<target> [OBJECT] [NO_CP932] [SOURCES ...] [DEPS ...] [PUBLIC_DEPS ...])
# Without SOURCES the module takes every *.cpp beside its CMakeLists.txt.
# OBJECT makes an object library, for modules whose classes register themselves
# in static initialisers (nothing is dropped at link time).
function(gw_add_module target)
  cmake_parse_arguments(M "OBJECT;NO_CP932" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  if(NOT M_SOURCES)
    file(GLOB M_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT M_SOURCES)
    # Headers only, so far.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_PUBLIC_DEPS} ${M_DEPS} Threads::Threads)
    return()
  endif()
  if(M_OBJECT)
    add_library(${target} OBJECT ${M_SOURCES})
  else()
    add_library(${target} STATIC ${M_SOURCES})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_PUBLIC_DEPS} Threads::Threads PRIVATE ${M_DEPS})
  if(NOT M_NO_CP932)
    gw_engine_flags(${target} PRIVATE)
  endif()
  if(GW_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  endif()
endfunction()

# Test sources are most of the build. They compile as unity units (a file whose first
# lines hold "// Not in a unity build: <reason>" stays alone), over a precompiled header
# of GoogleTest and the heavy standard headers, and without UndefinedBehaviorSanitizer:
# the engine code they call keeps both sanitizers, and AddressSanitizer stays on the tests
# for the engine's inline code they compile.
option(GW_UNITY_TESTS "Unity builds for test programs" ON)
set(GW_TEST_UNITY_BATCH 8 CACHE STRING "Test sources per unity unit")
function(gw_test_build_speed exe sources kind)
  if(GW_UNITY_TESTS)
    set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${GW_TEST_UNITY_BATCH})
    foreach(src IN LISTS sources)
      file(STRINGS ${src} alone REGEX "^// Not in a unity build:" LIMIT_COUNT 1)
      if(alone)
        set_source_files_properties(${src} TARGET_DIRECTORY ${exe} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  # The oracle unit of a test program (first line "// Oracle unit: ..."), the one source
  # that holds the reference libraries (Eigen, CGAL) behind a plain header: it is heavy and
  # is not the code under test, so it builds alone, without sanitizers or precompiled
  # header, with UTF-8 narrow text (CGAL needs <chrono>).
  foreach(src IN LISTS sources)
    file(STRINGS ${src} oracle REGEX "^// Oracle unit:" LIMIT_COUNT 1)
    if(oracle)
      set_source_files_properties(${src} TARGET_DIRECTORY ${exe} PROPERTIES
        SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON
        COMPILE_OPTIONS "-fno-sanitize=all;-fexec-charset=UTF-8")
    endif()
  endforeach()
  if(GW_SANITIZE)
    target_compile_options(${exe} PRIVATE -fno-sanitize=undefined)
  endif()
  # One precompiled header serves every test program of a kind (engine flags or not).
  if(NOT TARGET gw_test_pch_${kind})
    gw_test_pch_target(${kind})
  endif()
  target_precompile_headers(${exe} REUSE_FROM gw_test_pch_${kind})
endfunction()

# The shared precompiled header of the test programs of one kind: "cp932" for engine
# tests, "plain" for the platform layers' tests. Its flags must match the programs'.
function(gw_test_pch_target kind)
  set(target gw_test_pch_${kind})
  set(src ${CMAKE_BINARY_DIR}/${target}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// The shared precompiled header's own unit.\n")
  endif()
  add_library(${target} OBJECT ${src})
  target_link_libraries(${target} PRIVATE GTest::gtest)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(kind STREQUAL "cp932")
    gw_engine_flags(${target} PRIVATE)
  endif()
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  if(GW_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <string> <vector> <memory>
                            <functional> <algorithm> <cstring> <cstdint> <cstdio>)
endfunction()

# gw_add_tests(<module target> [NO_CP932] [NAME <program>] [DIR <folder>] [SOURCES ...] [DEPS ...])
# One GoogleTest program per module, from tests/*.cpp beside the module (or DIR/*.cpp),
# named <module>_tests unless NAME says otherwise, run by CTest.
function(gw_add_tests module)
  if(NOT GW_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "NO_CP932" "NAME;DIR" "SOURCES;DEPS" ${ARGN})
  if(NOT T_DIR)
    set(T_DIR tests)
  endif()
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*.cpp)
  endif()
  if(NOT T_SOURCES)
    return()
  endif()
  set(exe ${module}_tests)
  if(T_NAME)
    set(exe ${T_NAME})
  endif()
  add_executable(${exe} ${T_SOURCES})
  target_link_libraries(${exe} PRIVATE ${module} ${T_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR})
  if(NOT T_NO_CP932)
    gw_engine_flags(${exe} PRIVATE)
  endif()
  if(T_NO_CP932)
    gw_test_build_speed(${exe} "${T_SOURCES}" plain)
  else()
    gw_test_build_speed(${exe} "${T_SOURCES}" cp932)
  endif()
  # Test code is compiled without optimisation: it is most of the build, and the
  # engine code it calls keeps the tree's optimisation level.
  target_compile_options(${exe} PRIVATE $<$<CONFIG:Debug>:-O0>)
  add_test(NAME ${exe} COMMAND ${exe})
  set_tests_properties(${exe} PROPERTIES ENVIRONMENT "TZ=UTC;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" TIMEOUT 600)
endfunction()

# gw_add_fuzzer(<name> SOURCES ... DEPS ... [NO_CP932])
# A libFuzzer harness beside its module: <module>/fuzz/<Name>Fuzz.cpp, its seed corpus in
# <module>/fuzz/corpus/<name>/ and every crash input found in <module>/fuzz/crashes/<name>/
# (both beside the harness's first source).
# In the test tree the same source links with a replay main and runs as a CTest over the
# corpus and the crash inputs, under the sanitizers. In the fuzz tree (GW_FUZZ=ON, clang,
# scripts/fuzz.sh) it becomes a libFuzzer program <name>_fuzz.
function(gw_add_fuzzer name)
  cmake_parse_arguments(F "NO_CP932" "" "SOURCES;DEPS" ${ARGN})
  # The corpus and crash folders sit beside the harness's first source.
  list(GET F_SOURCES 0 first)
  get_filename_component(fuzzdir ${first} DIRECTORY)
  set(corpus ${fuzzdir}/corpus/${name})
  set(crashes ${fuzzdir}/crashes/${name})
  if(GW_FUZZ)
    set(exe ${name}_fuzz)
    add_executable(${exe} ${F_SOURCES})
    target_compile_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY GW_FUZZERS "${CMAKE_CURRENT_BINARY_DIR}/${exe}|${corpus}|${crashes}")
  elseif(GW_BUILD_TESTS)
    set(exe ${name}_replay)
    add_executable(${exe} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/fuzz/FuzzReplayMain.cpp)
    add_test(NAME ${exe} COMMAND ${exe} ${corpus} ${crashes})
    set_tests_properties(${exe} PROPERTIES ENVIRONMENT "TZ=UTC;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" TIMEOUT 600)
  else()
    return()
  endif()
  target_link_libraries(${exe} PRIVATE ${F_DEPS} Threads::Threads)
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR})
  if(NOT F_NO_CP932)
    gw_engine_flags(${exe} PRIVATE)
  endif()
endfunction()

# gw_add_bench(<name> SOURCES ... DEPS ...): a Google Benchmark program under bench/.
function(gw_add_bench name)
  if(NOT GW_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  gw_engine_flags(${name} PRIVATE)
endfunction()

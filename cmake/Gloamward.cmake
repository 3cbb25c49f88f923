# Project-wide compiler settings and the helpers every module uses.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# The typefaces the sample fonts are drawn from (Debian's fonts-dejavu-core and fonts-vlgothic).
set(GW_LATIN_TYPEFACE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "Typeface of the sample's Latin fonts")
set(GW_JAPANESE_TYPEFACE /usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf CACHE FILEPATH "Typeface of the sample's debug font and Japanese glyphs")
set(GW_JAPANESE_PROPORTIONAL_TYPEFACE /usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf CACHE FILEPATH "Typeface of the Japanese glyphs of the sample's Latin fonts")
# The first words of a peer check's command: the check runs on a loopback network of its
# own (scripts/own-loopback.py), so peer checks need not run one at a time.
set(GW_OWN_LOOPBACK ${CMAKE_SOURCE_DIR}/scripts/own-loopback.py)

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
# Our programs are position dependent (no code is built as a shared library): linked so they
# carry no dynamic relocation table, which in a sanitized build is a third of each program.
# Their debug sections are compressed; debuggers and the sanitizers' symbolizer read them as
# they are. Together this keeps the test tree's three hundred programs within a small disk.
add_link_options(-no-pie -Wl,--compress-debug-sections=zlib)
# The Direct3D layer's pthread_mutex_destroy (Platform/D3D9/D3D9Gl.cpp) stands in the
# programs' dynamic symbols, so that Mesa's driver, loaded at run time, binds to it.
if(NOT GW_TSAN)
  add_link_options(-Wl,--export-dynamic-symbol=pthread_mutex_destroy)
endif()

add_compile_options(-Wall -Wextra -ffp-contract=off -fno-strict-aliasing)
# SDL2's flags define _REENTRANT; every unit is compiled with it, so the SDL2 users share
# one flag set (and the precompiled headers) with the rest. With glibc it changes nothing
# (g++ always defines _GNU_SOURCE).
add_compile_definitions(_REENTRANT)
# CI builds are warning-free and stay so: there (GW_WERROR=ON) a warning fails the build.
option(GW_WERROR "Treat warnings as errors (CI)" OFF)
if(GW_WERROR)
  add_compile_options(-Werror)
endif()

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
  # GCC's undefined group leaves out the float-to-integer conversion of a value the type
  # cannot hold; it is asked for by name.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow
                      -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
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

# ---------------------------------------------------------------------------------------
# Build speed: unity units and shared precompiled headers.
#
# Every library and program compiles its sources in unity units (several sources in one
# compiler run), over a precompiled header shared by all code of the same flag set. A
# target's units are filled in source order up to a byte budget (GW_UNITY_BYTES for engine,
# middleware, game and tool code, GW_TEST_UNITY_BYTES for test programs), so a unit stays
# bounded however large the module grows. Every unit compiles again the standard-library,
# GoogleTest and engine inline functions its sources use (at -O0 most of a test unit's
# time), so the budgets are large: fewer units cost less in all.
#
# A source that cannot share a unit is taken out: one whose anonymous-namespace names or
# static functions another source of the module also defines, one that leaves a macro or a
# `using namespace` behind, one with a start-up object (a static initialiser) that must
# come into a program only with the source's own functions (a static library links whole
# units), or one so heavy it needs a unit of its own. ONE line does it, either in the
# module's CMakeLists.txt:
#     gw_unity_alone(<target> File.cpp ...)   these sources compile one by one
#     gw_add_module(<target> NO_UNITY ...)     the whole module does (likewise gw_add_tests)
# or among the first lines of the source itself:
#     // Not in a unity build: <reason>
# The shared precompiled headers hold standard (and for tests GoogleTest) headers only,
# never engine headers, so a change to the engine never rebuilds them. A module whose flags
# differ from its kind's (a define or code-generation option of its own) takes NO_PCH, or
# g++ would refuse the header (-Winvalid-pch, an error in CI).
# GW_UNITY=OFF and GW_PCH=OFF build file by file without them, which shows a missing
# include; the fuzz tree (clang) always does.
if(GW_FUZZ)
  set(gw_speed_default OFF)
else()
  set(gw_speed_default ON)
endif()
option(GW_UNITY "Unity builds (sources grouped into units)" ${gw_speed_default})
option(GW_PCH "Shared precompiled headers" ${gw_speed_default})
set(GW_UNITY_BYTES 160000 CACHE STRING "Source bytes per unity unit of engine, game and tool code")
set(GW_TEST_UNITY_BYTES 256000 CACHE STRING "Source bytes per unity unit of test programs")
# The ThreadSanitizer tree (scripts/tsan.sh) names the test programs it runs; the others
# and the fuzz replays are left out of it.
set(GW_TSAN_TESTS "" CACHE STRING "Test programs of a ThreadSanitizer tree (all when empty)")

# The standard headers most engine sources include (directly or through the kernel's
# headers); the shared header of the engine code of one kind.
set(GW_ENGINE_PCH_HEADERS <cstddef> <cstdint> <cstdlib> <cstdio> <cstring> <cstdarg> <cerrno> <cmath>
    <new> <utility> <type_traits> <limits> <iterator> <algorithm> <atomic> <mutex> <string> <vector>
    <map>)
set(GW_TEST_PCH_HEADERS <gtest/gtest.h> <string> <vector> <memory> <functional> <algorithm> <cstring>
    <cstdint> <cstdio>)

# gw_unity_alone(<target> <source> ...): the sources compile alone, outside the unity units.
function(gw_unity_alone target)
  foreach(src IN LISTS ARGN)
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# Groups the C++ sources of <target> into unity units of about <budget> bytes each. Sources
# that say "// Not in a unity build:" or "// Oracle unit:" in their first lines, and
# generated sources, compile alone.
function(gw_unity_units target budget)
  if(NOT GW_UNITY)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In a unit every source is an included file, and g++ then warns of classes built on
  # anonymous-namespace types (test fixtures, local helpers) as it would in a header. In a
  # source file they are right, and a unit is one.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  set(unit 0)
  set(bytes 0)
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    # A generated source (written below the build tree) compiles alone whether or not the
    # build has written it yet: grouping it only once it exists would move every later
    # unit of the target on the second configure, and the next build would recompile them.
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${src}" NORMALIZE generated)
    if(generated)
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    file(STRINGS ${src} alone REGEX "^// (Not in a unity build|Oracle unit):" LIMIT_INPUT 4096 LIMIT_COUNT 1)
    if(alone)
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    file(SIZE ${src} size)
    math(EXPR next "${bytes} + ${size}")
    if(bytes GREATER 0 AND next GREATER budget)
      math(EXPR unit "${unit} + 1")
      set(next ${size})
    endif()
    set(bytes ${next})
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${target}_${unit})
  endforeach()
endfunction()

# Test code (test programs, their oracle units and precompiled header) compiles without
# optimisation and without UndefinedBehaviorSanitizer: it is most of the build, and the
# engine code it calls keeps the tree's optimisation level and both sanitizers.
# AddressSanitizer stays on for the engine's inline code the tests compile, for heap and
# global accesses; the test bodies' own locals get no stack redzones (at -O0 every local
# lives in memory, and their instrumentation was an eighth of the test code's compile time).
function(gw_test_code_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  if(GW_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined,float-cast-overflow --param=asan-stack=0)
  endif()
endfunction()

# The shared precompiled header of one role ("engine" or "test") and kind ("cp932" for
# engine-flagged code, "plain" for the platform layers and tools). Its flags are exactly
# its users'.
function(gw_pch_target role kind)
  set(target gw_${role}_pch_${kind})
  set(src ${CMAKE_BINARY_DIR}/${target}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// The shared precompiled header's own unit.\n")
  endif()
  add_library(${target} OBJECT ${src})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(kind STREQUAL "cp932")
    gw_engine_flags(${target} PRIVATE)
  endif()
  if(role STREQUAL "test")
    target_link_libraries(${target} PRIVATE GTest::gtest)
    gw_test_code_flags(${target})
    target_precompile_headers(${target} PRIVATE ${GW_TEST_PCH_HEADERS})
  else()
    target_precompile_headers(${target} PRIVATE ${GW_ENGINE_PCH_HEADERS})
  endif()
endfunction()

function(gw_use_pch target role kind)
  if(NOT GW_PCH)
    return()
  endif()
  if(NOT TARGET gw_${role}_pch_${kind})
    gw_pch_target(${role} ${kind})
  endif()
  target_precompile_headers(${target} REUSE_FROM gw_${role}_pch_${kind})
endfunction()

# gw_unity_and_pch(<target> <cp932|plain> [NO_UNITY] [NO_PCH]): unity units and the engine
# precompiled header of the kind, for a library or program made without gw_add_module
# (tools, the program).
function(gw_unity_and_pch target kind)
  cmake_parse_arguments(S "NO_UNITY;NO_PCH" "" "" ${ARGN})
  if(NOT S_NO_UNITY)
    gw_unity_units(${target} ${GW_UNITY_BYTES})
  endif()
  if(NOT S_NO_PCH)
    gw_use_pch(${target} engine ${kind})
  endif()
endfunction()

# gw_add_module(<target> [OBJECT] [NO_CP932] [NO_UNITY] [NO_PCH] [SOURCES ...] [DEPS ...]
#               [PUBLIC_DEPS ...])
# Without SOURCES the module takes every *.cpp beside its CMakeLists.txt.
# OBJECT makes an object library, for modules whose classes register themselves
# in static initialisers (nothing is dropped at link time). NO_UNITY and NO_PCH: see
# "Build speed" above.
function(gw_add_module target)
  cmake_parse_arguments(M "OBJECT;NO_CP932;NO_UNITY;NO_PCH" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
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
  set(kind plain)
  if(NOT M_NO_CP932)
    gw_engine_flags(${target} PRIVATE)
    set(kind cp932)
  endif()
  set(opts)
  if(M_NO_UNITY)
    list(APPEND opts NO_UNITY)
  endif()
  if(M_NO_PCH)
    list(APPEND opts NO_PCH)
  endif()
  gw_unity_and_pch(${target} ${kind} ${opts})
endfunction()

# gw_test_build_speed(<program> <cp932|plain> [NO_UNITY] [NO_PCH]): a test program's unity
# units and the shared test precompiled header of its kind, with the test code flags. For
# test programs made without gw_add_tests (the link tests) too.
function(gw_test_build_speed exe kind)
  cmake_parse_arguments(S "NO_UNITY;NO_PCH" "" "" ${ARGN})
  if(NOT S_NO_UNITY)
    gw_unity_units(${exe} ${GW_TEST_UNITY_BYTES})
  endif()
  gw_test_code_flags(${exe})
  if(NOT S_NO_PCH)
    gw_use_pch(${exe} test ${kind})
  endif()
endfunction()

# The oracle units of a test program (first line "// Oracle unit: ..."), the sources that
# hold reference libraries (Eigen, CGAL) behind a plain header. They are heavy and are not
# the code under test, so they form an object library of their own, <program>_oracle:
# without sanitizers or precompiled header, with UTF-8 narrow text (CGAL needs <chrono>),
# the program's DEPS and ORACLE_OPTIONS. A reference library's headers are a unit's worth
# of parsing: keep each oracle unit to the headers and functions it needs.
function(gw_oracle_units exe sources_var)
  cmake_parse_arguments(O "" "" "DEPS;OPTIONS" ${ARGN})
  set(oracles)
  set(rest)
  foreach(src IN LISTS ${sources_var})
    file(STRINGS ${src} oracle REGEX "^// Oracle unit:" LIMIT_INPUT 4096 LIMIT_COUNT 1)
    if(oracle)
      list(APPEND oracles ${src})
    else()
      list(APPEND rest ${src})
    endif()
  endforeach()
  if(NOT oracles)
    return()
  endif()
  set(${sources_var} ${rest} PARENT_SCOPE)
  set(lib ${exe}_oracle)
  add_library(${lib} OBJECT ${oracles})
  target_include_directories(${lib} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${lib} PRIVATE ${O_DEPS})
  target_compile_options(${lib} PRIVATE -fno-sanitize=all -fexec-charset=UTF-8 ${O_OPTIONS})
  gw_test_code_flags(${lib})
  set(${sources_var}_oracle ${lib} PARENT_SCOPE)
endfunction()

# gw_test_environment(<var> <test>)
# The environment every test program runs in: UTC, SDL without a display or sound device,
# and user folders of its own in the build tree, so that no test reads or writes the
# settings and saves of the user running the tests (a save left there changes what the
# title road does).
function(gw_test_environment var test)
  set(user ${CMAKE_CURRENT_BINARY_DIR}/${test}-user)
  set(${var} "TZ=UTC;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;XDG_DATA_HOME=${user}/data;XDG_DOCUMENTS_DIR=${user}/documents" PARENT_SCOPE)
endfunction()

# gw_add_tests(<module target> [NO_CP932] [NO_UNITY] [NO_PCH] [NAME <program>] [DIR <folder>]
#              [SOURCES ...] [DEPS ...] [ORACLE_OPTIONS ...])
# One GoogleTest program per module, from tests/*.cpp beside the module (or DIR/*.cpp),
# named <module>_tests unless NAME says otherwise, run by CTest. Its oracle units: see
# gw_oracle_units.
function(gw_add_tests module)
  if(NOT GW_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "NO_CP932;NO_UNITY;NO_PCH" "NAME;DIR" "SOURCES;DEPS;ORACLE_OPTIONS" ${ARGN})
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
  # A ThreadSanitizer tree made for some programs (GW_TSAN_TESTS) holds only those.
  if(GW_TSAN_TESTS)
    string(REPLACE " " ";" only "${GW_TSAN_TESTS}")
    if(NOT exe IN_LIST only)
      return()
    endif()
  endif()
  gw_oracle_units(${exe} T_SOURCES DEPS ${T_DEPS} OPTIONS ${T_ORACLE_OPTIONS})
  add_executable(${exe} ${T_SOURCES})
  target_link_libraries(${exe} PRIVATE ${module} ${T_DEPS} ${T_SOURCES_oracle} GTest::gtest GTest::gtest_main
                        Threads::Threads)
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR})
  set(kind plain)
  if(NOT T_NO_CP932)
    gw_engine_flags(${exe} PRIVATE)
    set(kind cp932)
  endif()
  set(opts)
  if(T_NO_UNITY)
    list(APPEND opts NO_UNITY)
  endif()
  if(T_NO_PCH)
    list(APPEND opts NO_PCH)
  endif()
  gw_test_build_speed(${exe} ${kind} ${opts})
  add_test(NAME ${exe} COMMAND ${exe})
  gw_test_environment(env ${exe})
  set_tests_properties(${exe} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()

# gw_add_fuzzer(<name> SOURCES ... DEPS ... [NO_CP932])
# A libFuzzer harness beside its module: <module>/fuzz/<Name>Fuzz.cpp, its seed corpus in
# <module>/fuzz/corpus/<name>/ and every crash input found in <module>/fuzz/crashes/<name>/
# (both beside the harness's first source).
# In the test tree the same source links with the replay main (compiled once for the whole
# tree) and runs as a CTest over the corpus and the crash inputs, under the sanitizers, with
# the engine flags and precompiled header. In the fuzz tree (GW_FUZZ=ON, clang,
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
  elseif(GW_BUILD_TESTS AND NOT GW_TSAN_TESTS)
    if(NOT TARGET gw_fuzz_replay_main)
      add_library(gw_fuzz_replay_main OBJECT ${CMAKE_SOURCE_DIR}/cmake/fuzz/FuzzReplayMain.cpp)
    endif()
    set(exe ${name}_replay)
    add_executable(${exe} ${F_SOURCES})
    target_link_libraries(${exe} PRIVATE gw_fuzz_replay_main)
    add_test(NAME ${exe} COMMAND ${exe} ${corpus} ${crashes})
    gw_test_environment(env ${exe})
    set_tests_properties(${exe} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  else()
    return()
  endif()
  target_link_libraries(${exe} PRIVATE ${F_DEPS} Threads::Threads)
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR})
  set(kind plain)
  if(NOT F_NO_CP932)
    gw_engine_flags(${exe} PRIVATE)
    set(kind cp932)
  endif()
  if(NOT GW_FUZZ)
    gw_use_pch(${exe} engine ${kind})
  endif()
endfunction()

# gw_add_bench(<name> [PROGRAM_MODULES] SOURCES ... DEPS ...): a Google Benchmark program
# under bench/. PROGRAM_MODULES links every module the program links (Source/Program), for
# benches that stand up the whole game system.
function(gw_add_bench name)
  if(NOT GW_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "PROGRAM_MODULES" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  if(B_PROGRAM_MODULES)
    get_property(program GLOBAL PROPERTY GW_PROGRAM_MODULES)
    list(APPEND B_DEPS ${program})
  endif()
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  gw_engine_flags(${name} PRIVATE)
endfunction()

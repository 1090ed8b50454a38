# Build options shared by every target of the project.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

set(QH_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
# The sanitizer builds (.ci/configure test and tsan) compile the engine
# libraries, the walk driver and the scene kit eight sources to a unit (see
# qh_unity): most of a source's compile there is the headers and templates its
# neighbours compile too. The Release build compiles each source alone.
option(QH_UNITY "Compile the engine libraries eight sources to a unit" OFF)
# The linker. Every test program links the whole engine (archives whole, with
# debug information): lld does that in a fraction of the default linker's
# time, which is most of a clean build's link time. "auto": lld when found.
set(QH_LINKER "auto" CACHE STRING "Linker for -fuse-ld= (lld, gold, bfd), or auto")
if(QH_LINKER STREQUAL "auto")
    find_program(QH_LLD_PROGRAM ld.lld)
    if(QH_LLD_PROGRAM)
        add_link_options(-fuse-ld=lld)
    endif()
elseif(QH_LINKER)
    add_link_options(-fuse-ld=${QH_LINKER})
endif()
# The libFuzzer targets (./test.sh and ./fuzz.sh, build-test/): clang, Debug,
# AddressSanitizer and UndefinedBehaviorSanitizer. The engine libraries are
# compiled once, with the fuzzer's coverage, for the test suite and the
# fuzz targets alike; the targets link libFuzzer's main, the rest of the
# build links no fuzzer.
option(QH_FUZZ "Also build the libFuzzer targets of tests/fuzz (clang only)" OFF)
if(QH_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "QH_FUZZ needs clang (CC=clang CXX=clang++): libFuzzer is part of clang")
    endif()
    set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
    set(QH_SANITIZE "address,undefined" CACHE STRING "Sanitizers to build with, e.g. address,undefined" FORCE)
endif()
option(QH_WITH_SDL "Build the SDL window and audio backends" ON)
option(QH_WITH_CURL "Build the libcurl HTTP transport" ON)

# Floats must compute alike in every build type: exact pixel comparisons rely on it.
# So no fused multiply-add contraction, no fast-math and nothing above the x86-64 baseline.
set(QH_COMMON_FLAGS -ffp-contract=off -fno-fast-math)
set(QH_WARNING_FLAGS -Wall -Wextra -Wformat -Wformat-security)

if(QH_SANITIZE)
    list(APPEND QH_COMMON_FLAGS -fsanitize=${QH_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${QH_SANITIZE})
endif()
# The test build's programs are linked at a fixed address (not position
# independent): as position independent executables each of them had close to
# a million relocations for the loader to apply at every start (the fuzzer
# coverage's table of code addresses, the sanitizer's globals, vtables), a
# quarter of an empty test's start-up, paid again by each of the suite's
# thousands of test processes.
if(QH_FUZZ)
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
add_compile_options(${QH_COMMON_FLAGS})
# Coverage for the fuzzer in the code it fuzzes: the engine libraries and the
# targets' own sources (qh_engine_library, tests/fuzz). Tests and tools take
# none: they compile faster and run at their own speed.
set(QH_FUZZ_COVERAGE_FLAGS "")
if(QH_FUZZ)
    set(QH_FUZZ_COVERAGE_FLAGS -fsanitize=fuzzer-no-link
        -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/coverage-ignore.txt)
endif()

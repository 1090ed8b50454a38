#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build in build-test/ and runs every test.
# Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-deps
jobs="$(nproc 2>/dev/null || echo 2)"
# Line tables only (-g1): a sanitizer's report still names function, file and
# line, and the build compiles and links a good deal faster. The optimised data
# tools are built once in build-host/, shared with ./fuzz.sh's builds.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DQH_SANITIZE=address,undefined \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DQH_HOST_TOOLS_DIR="$PWD/build-host"
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs" "$@"

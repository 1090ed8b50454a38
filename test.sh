#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build in build-test/ and runs every test.
# Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-deps
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DQH_SANITIZE=address,undefined
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build in build-test/ (.ci/configure)
# and runs every test; the fuzz targets' CI runs are ./fuzz.sh --ci. Extra arguments go to ctest.
# JOBS limits the build's and ctest's parallel jobs (default: the machine's cores).
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-deps
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
.ci/configure test
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds what the game needs in build/ (Release: the
# game, the data tools, the demo data) and starts the game. Tests and
# benchmarks are not built here (./test.sh; cmake --build build --target qh_bench).
# Arguments go to the game. JOBS limits the build's parallel jobs (default: the
# machine's cores).
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-deps
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
.ci/configure release >/dev/null
cmake --build build -j"$jobs" --target quillhart demo_data
if [ ! -x build/game/quillhart ]; then
    echo "run.sh: build/game/quillhart is not built yet"
    exit 0
fi
exec build/game/quillhart "$@"

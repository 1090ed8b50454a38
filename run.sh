#!/usr/bin/env bash
# Installs what is missing, builds the release build in build/ and starts the game.
# Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-deps
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
if [ ! -x build/game/quillhart ]; then
    echo "run.sh: build/game/quillhart is not built yet"
    exit 0
fi
exec build/game/quillhart "$@"

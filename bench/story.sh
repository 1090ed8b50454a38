#!/usr/bin/env bash
# The whole story (tests/scenes/walks/story.walk) played and drawn by the walk
# tool at a 40-ms step, from a fresh HOME, with its report: the resident set
# at each chapter change, the five frames with the most main-thread CPU time
# (those behind a loading panel marked "loading") and the five heaviest away
# from one, where the game was largest
# (resident set) and where its slowest frame (real time) was, each with its
# scene, chapter and frame; then the frames played and the wall time. A
# benchmark's numbers: printed, never compared.
#
#   bench/story.sh [build-dir]      (default build, a Release build)
#
# The build folder's game data and qhwalk are built first when missing
# (Release, as run.sh configures it). Pinning is the caller's
# (taskset -c 2,3 bench/story.sh). Exits with the walk's code.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
walk="$build/tools/qhwalk"
if [[ ! -x "$walk" || ! -f "$build/game/qh.dat" ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target quillhart demo_data qhwalk
fi
home="$(mktemp -d)"
log="$(mktemp)"
trap 'rm -rf "$home" "$log"' EXIT
mkdir -p "$home/Documents"
start=$(date +%s.%N)
rc=0
env HOME="$home" "$walk" --seed 1 --step-ms 40 --report "$build/game" tests/scenes/walks/story.walk >"$log" 2>/dev/null || rc=$?
end=$(date +%s.%N)
grep -E '^report ' "$log" || true
# The last frame a step began at.
frames=$(grep -E '^[0-9]+ ' "$log" | tail -n 1 | cut -d' ' -f1)
echo "frames ${frames:-0}"
awk -v a="$start" -v b="$end" 'BEGIN { printf "wall %.1f s\n", b - a }'
# The verdict (a failed walk's misses follow it).
sed -n '/^walk /,$p' "$log"
exit $rc

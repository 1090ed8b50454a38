#!/usr/bin/env bash
# Runs each benchmark pair of the speed goals with interleaved repetitions and
# prints, per pair, the median of the per-repetition ratios, their min-max, the
# goal and whether it is met.
#
#   bench/ratios.sh [build-dir] [repetitions]     (default build, 7)
#
# Use a Release build (./run.sh makes build/; or cmake -S . -B build &&
# cmake --build build --target qh_bench) on a quiet machine. Extra benchmark
# flags can come through QH_BENCH_FLAGS; pinning is the caller's
# (taskset -c 2,3 bench/ratios.sh). Exits 1 when a goal is not met.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
reps="${2:-7}"
bench="$build/bench/qh_bench"
[[ -x "$bench" ]] || { echo "no $bench: build the qh_bench target first" >&2; exit 2; }
out="$(mktemp --suffix=.json)"
trap 'rm -f "$out"' EXIT
filter='^BM_(PixmanHeavyScene|DeviceHeavyScene|JpegLibjpeg|JpegOurs|VideoPlain640x360|Video640x360|PresentScaled|EmptyFrame|Mix16Voices|MixReference|OggDecodeEngine|OggDecodeBare)'
echo "cores: $(nproc); repetitions: $reps (interleaved); SIMD level: ${QH_SIMD:-best}" >&2
# shellcheck disable=SC2086
"$bench" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
    --benchmark_enable_random_interleaving=true --benchmark_out="$out" --benchmark_out_format=json \
    ${QH_BENCH_FLAGS:-} >/dev/null 2>&1
python3 - "$out" <<'PY'
import json, statistics, sys

runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration" or b.get("error_occurred"):
        continue
    name = b["run_name"] if "run_name" in b else b["name"]
    name = name.replace("/real_time", "")
    runs.setdefault(name, []).append(b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]])

# (label, ours, peer, kind, goal): kind "time" = ours / peer time, at most goal;
# "fps" = ours' frames per second over the peer's (peer time / ours), at least goal.
pairs = [
    ("heavy frame, 1 band / pixman", "BM_DeviceHeavyScene/bands:1", "BM_PixmanHeavyScene", "time", 0.67),
    ("heavy frame, 2 bands / pixman", "BM_DeviceHeavyScene/bands:2", "BM_PixmanHeavyScene", "time", 0.40),
    ("heavy frame, default bands / pixman", "BM_DeviceHeavyScene/bands:0", "BM_PixmanHeavyScene", "time", None),
]
for v, label in (("baseline_420", "baseline 4:2:0"), ("baseline_444", "baseline 4:4:4"),
                 ("progressive_420", "progressive 4:2:0"), ("grey", "grey")):
    pairs.append(("JPEG %s / libjpeg-turbo" % label, "BM_JpegOurs/" + v, "BM_JpegLibjpeg/" + v, "time", 1.25))
pairs.append(("video 640x360 player fps / plain libtheora fps", "BM_Video640x360", "BM_VideoPlain640x360", "fps", 0.95))
pairs.append(("mix 16 voices / plain scalar mix", "BM_Mix16Voices", "BM_MixReference", "time", 1.00))
pairs.append(("Ogg decode via the file layer / bare vorbisfile", "BM_OggDecodeEngine", "BM_OggDecodeBare", "time", 1.10))

print("%-48s %8s %17s %8s  %s" % ("pair", "median", "min-max", "goal", ""))
failed = 0
for label, ours, peer, kind, goal in pairs:
    a, b = runs.get(ours), runs.get(peer)
    if not a or not b:
        print("%-48s %8s" % (label, "missing"))
        failed += 1
        continue
    n = min(len(a), len(b))
    ratios = [(a[i] / b[i]) if kind == "time" else (b[i] / a[i]) for i in range(n)]
    med = statistics.median(ratios)
    if goal is None:
        verdict, g = "", "-"
    else:
        ok = med <= goal if kind == "time" else med >= goal
        verdict, g = ("met" if ok else "not met"), ("<= %.2f" if kind == "time" else ">= %.2f") % goal
        failed += 0 if ok else 1
    print("%-48s %8.3f %8.3f-%-8.3f %8s  %s" % (label, med, min(ratios), max(ratios), g, verdict))

for name, label in (("BM_PresentScaled", "present 800x600 to a 1920x1080 window"),
                    ("BM_EmptyFrame", "empty 800x600 frame (fixed per-frame work)"),
                    ("BM_Mix16Voices", "one second of 16 voices mixed (goal < 10 ms)")):
    if name in runs:
        t = runs[name]
        print("%-48s %8.3f ms (min %.3f, max %.3f)" % (label, statistics.median(t) * 1e3, min(t) * 1e3, max(t) * 1e3))
sys.exit(1 if failed else 0)
PY

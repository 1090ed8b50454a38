#!/usr/bin/env bash
# One fuzz target's CI run (ctest -C fuzz -L fuzzci): a fixed number of inputs
# from a fixed seed over a copy of its seeds and regression cases, so the
# run is the same every time and the build's own corpus is never written.
#   run-ci.sh EXE RUNS MAX_LEN SEEDS REGRESS [DICT]
set -euo pipefail
exe="$1"; runs="$2"; maxlen="$3"; seeds="$4"; regress="$5"; dict="${6:-}"
corpus="$(mktemp -d)"; work="$(mktemp -d)"
trap 'rm -rf "$corpus" "$work"' EXIT
cp "$seeds"/* "$corpus"/ 2>/dev/null || true
[ -d "$regress" ] && cp "$regress"/* "$corpus"/ 2>/dev/null || true
# The per-input limit catches hangs, not slowness: the demo's file map uses
# every object of the demo, which takes a minute and more on a loaded machine.
args=(-runs="$runs" -seed=1 -max_len="$maxlen" -timeout=300 -rss_limit_mb=4096 -print_final_stats=1
      -artifact_prefix="$work/")
[ -n "$dict" ] && args+=(-dict="$dict")
cd "$work"
"$exe" "${args[@]}" "$corpus"

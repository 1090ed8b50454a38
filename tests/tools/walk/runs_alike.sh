#!/usr/bin/env bash
# A walk's log does not depend on how it is run:
#   runs_alike.sh no-raster QHWALK RUN_DIR WALK   the same log and the same shots
#                                                 with frames drawn and without
#   runs_alike.sh repeat QHWALK RUN_DIR WALK      qhwalk --repeat passes (two runs
#                                                 from fresh HOMEs, the same log)
set -u
mode="${1:?mode}"; qhwalk="${2:?qhwalk}"; run_dir="${3:?run dir}"; walk="${4:?walk}"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
play() {  # NAME [options...]: the log with the shots folder's path taken out
    local name="$1"; shift
    mkdir -p "$T/$name/home/Documents" "$T/$name/shots"
    env HOME="$T/$name/home" "$qhwalk" --seed 1 "$@" --shots "$T/$name/shots" "$run_dir" "$walk" \
        2>"$T/$name.err" | sed "s|$T/$name/shots|SHOTS|g" >"$T/$name.log"
    tail -n 1 "$T/$name.log" | grep -q '^walk ok ' || { echo "--- $name"; cat "$T/$name.log"; tail -n 20 "$T/$name.err"; exit 1; }
}
case "$mode" in
no-raster)
    play drawn
    play undrawn --no-raster
    diff -u "$T/drawn.log" "$T/undrawn.log" || { echo "the logs differ"; exit 1; }
    for shot in "$T"/drawn/shots/*.png; do
        [ -e "$shot" ] || continue
        cmp "$shot" "$T/undrawn/shots/$(basename "$shot")" || { echo "shot $(basename "$shot") differs"; exit 1; }
    done
    echo "alike: $(grep -c '' "$T/drawn.log") log lines, $(ls "$T/drawn/shots" | wc -l) shots" ;;
repeat)
    play twice --repeat
    tail -n 1 "$T/twice.log" ;;
*) echo "runs_alike.sh: no-raster or repeat, not $mode" >&2; exit 2 ;;
esac

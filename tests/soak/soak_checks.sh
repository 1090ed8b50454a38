#!/usr/bin/env bash
# The soak's ctest checks.
#   soak_checks.sh repeat QH_SOAK OUT           two 300-frame runs of one seed feed equal events,
#                                               and a replay of them feeds them again
#   soak_checks.sh regress QH_SOAK OUT CASE...  each case (an events file) replayed, then back
#                                               to the settled menu as a run goes: result=ok
set -u
mode="$1"; soak="$2"; out="$3"
mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }
case "$mode" in
repeat)
    rm -rf "${out:?}"/a "$out/b" "$out/c"
    "$soak" --seed 2 --frames 300 --out "$out/a" || fail "first run: $(tail -3 "$out/a/report.txt")"
    "$soak" --seed 2 --frames 300 --out "$out/b" || fail "second run: $(tail -3 "$out/b/report.txt")"
    [ -s "$out/a/events.txt" ] || fail "no events fed"
    cmp "$out/a/events.txt" "$out/b/events.txt" || fail "the runs fed other events"
    "$soak" --replay "$out/a/events.txt" --out "$out/c" || fail "replay: $(tail -3 "$out/c/report.txt")"
    cmp "$out/a/events.txt" "$out/c/events.txt" || fail "the replay fed other events"
    ;;
regress)
    shift 3
    [ $# -gt 0 ] || fail "no cases"
    for f in "$@"; do
        name="$(basename "$f" .txt)"
        rm -rf "${out:?}/$name"
        "$soak" --replay "$f" --then-back --out "$out/$name" || fail "$name: $(tail -3 "$out/$name/report.txt")"
        echo "$name: $(tail -1 "$out/$name/report.txt")"
    done
    ;;
*) fail "unknown mode $mode" ;;
esac
echo ok

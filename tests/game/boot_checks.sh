#!/usr/bin/env bash
# Runs the game binary headless (or under SDL's offscreen driver) and checks
# what a player and a test harness see: output, log, exit codes.
set -u
case_name="$1"
game="$2"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
mkdir "$T/Documents"
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR
export HOME="$T"
fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$T/out" 2>/dev/null; echo "--- stderr"; cat "$T/err" 2>/dev/null; exit 1; }
expect_line() { grep -qxF -- "$2" "$1" || fail "missing line '$2' in $(basename "$1")"; }

headless() { env QH_VIDEO=headless QH_FIXED_STEP_MS=16 "$@"; }

case "$case_name" in
headless)
    headless QH_EXIT_AFTER_FRAMES=5 "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    expect_line "$T/out" "signals added"
    expect_line "$T/out" "gfx init"
    expect_line "$T/out" "init complete"
    expect_line "$T/err" "dbg: Out app"
    ;;
log_file)
    headless QH_EXIT_AFTER_FRAMES=5 "$game" >"$T/out" 2>"$T/err" || fail "exit $?"
    L="$T/Documents/Brass Otter/Quillhart/Quillhart_log.txt"
    [ -f "$L" ] || fail "no log at $L"
    [ "$(head -1 "$L")" = 'E:2361 A:$WCREV$' ] || fail "first log line: $(head -1 "$L")"
    expect_line "$L" "Version:1.0"
    # Without a Documents folder the data folder falls back to "Data" beside the program.
    rm -rf "$T/Documents"
    mkdir "$T/run" && cp "$game" "$T/run/"
    headless QH_EXIT_AFTER_FRAMES=2 "$T/run/$(basename "$game")" >"$T/out" 2>"$T/err" || fail "fallback exit $?"
    ;;
input_script)
    printf '2 keydown 0x41 a\n2 keyup 0x41\n3 altenter\n4 close\n' >"$T/in.txt"
    headless QH_EXIT_AFTER_FRAMES=100000 QH_INPUT_SCRIPT="$T/in.txt" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    expect_line "$T/err" "dbg: Out app"
    ;;
bad_input_script)
    printf '1 jump\n' >"$T/in.txt"
    headless QH_EXIT_AFTER_FRAMES=5 QH_INPUT_SCRIPT="$T/in.txt" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 2 ] || fail "exit $rc, expected 2"
    grep -q "in.txt:1" "$T/err" || fail "stderr does not name line 1"
    grep -q "signals added" "$T/out" && fail "a window opened"
    ;;
sdl_offscreen)
    SDL_VIDEODRIVER=offscreen QH_EXIT_AFTER_FRAMES=3 "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    ;;
second_instance)
    SDL_VIDEODRIVER=offscreen "$game" >"$T/first.out" 2>"$T/first.err" &
    first=$!
    for _ in $(seq 1 200); do
        grep -q "init complete" "$T/first.out" 2>/dev/null && break
        kill -0 $first 2>/dev/null || break
        sleep 0.1
    done
    grep -q "init complete" "$T/first.out" || { kill $first 2>/dev/null; fail "first instance did not start"; }
    SDL_VIDEODRIVER=offscreen "$game" >"$T/out" 2>"$T/err"; rc=$?
    kill -TERM $first; wait $first; first_rc=$?
    [ $rc -eq 255 ] || fail "second exit $rc, expected 255"
    expect_line "$T/err" "Error: Quillhart is started"
    [ $first_rc -eq 0 ] || fail "first instance exit $first_rc after SIGTERM"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"

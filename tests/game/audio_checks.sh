#!/usr/bin/env bash
# Runs the game binary headless and checks what it plays: the null output's
# capture (QH_AUDIO_WAV) read with qhwav, and the log without a sound device.
#   audio_checks.sh CASE GAME QHWAV SCRIPTS_DIR
# Frames are 80 ms of the game's clock: a sound started in frame k's update
# begins (k + 1) x 80 ms into the capture.
set -u
case_name="$1"
game="$2"
qhwav="$3"
scripts="$4"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
mkdir "$T/Documents"
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR
export HOME="$T"
fail() { echo "FAIL: $*"; echo "--- stderr"; cat "$T/err" 2>/dev/null; exit 1; }
L="$T/Documents/Brass Otter/Quillhart/Quillhart_log.txt"

# run WAV FRAMES SCRIPT: a headless run on the null output, captured.
run() {
    env QH_VIDEO=headless QH_AUDIO=null QH_FIXED_STEP_MS=80 QH_AUDIO_WAV="$1" QH_EXIT_AFTER_FRAMES="$2" \
        QH_INPUT_SCRIPT="$3" "$game" >/dev/null 2>"$T/err" || fail "exit $?"
    [ -f "$1" ] || fail "no capture written"
}
peak() { "$qhwav" peak "$1" "$2" "$3" || fail "qhwav peak $*"; }
expect_silent() { [ "$(peak "$@")" = silent ] || fail "$2-$3 ms: $(peak "$@") dBFS, expected silence"; }
expect_sound() { [ "$(peak "$@")" != silent ] || fail "$2-$3 ms: silent, expected sound"; }

case "$case_name" in
capture)
    # Hover "About" at frame 210, press and release it at 222 and 224: the
    # hover and press sounds, then the dialog's tune fading in. Two runs give
    # the same bytes. What is under test is the path from an input event to
    # the sound in the capture: the binary's QH_INPUT_SCRIPT feeding the
    # pointer at a known frame, and the millisecond that frame's sound starts
    # at; so this case keeps its frame-numbered script.
    for r in a b; do run "$T/$r.wav" 260 "$scripts/about_click.txt"; done
    cmp -s "$T/a.wav" "$T/b.wav" || fail "two runs captured different bytes"
    onsets="$("$qhwav" onsets "$T/a.wav" | tr '\n' ' ')"
    [ "$onsets" = "16880 18000 " ] || fail "onsets '$onsets', expected '16880 18000 '"
    expect_silent "$T/a.wav" 0 16880        # the menu's track is the silent one
    expect_sound "$T/a.wav" 16880 16930     # btn_over, 50 ms
    expect_silent "$T/a.wav" 16940 18000
    expect_sound "$T/a.wav" 19000 20800     # about_theme
    ;;
focus_pause)
    # Focus lost and back while the tune plays: silence between. The focus
    # message arrives as the frame's input is fed, before the frame's step of
    # the clock, so it acts at k x 80 ms (19200 and 20000).
    printf '210 move 512 361\n222 down left\n224 up left\n240 focus off\n250 focus on\n' >"$T/focus.txt"
    run "$T/f.wav" 280 "$T/focus.txt"
    expect_sound "$T/f.wav" 18800 19200
    expect_silent "$T/f.wav" 19200 20000
    expect_sound "$T/f.wav" 20000 22400
    ;;
about_close)
    # Esc closes "About" at frame 260: the silent track comes back and the tune
    # fades out over the configured 2 s.
    printf '210 move 512 361\n222 down left\n224 up left\n260 keydown 27\n260 keyup 27\n' >"$T/close.txt"
    run "$T/c.wav" 330 "$T/close.txt"
    expect_sound "$T/c.wav" 20000 20800
    expect_sound "$T/c.wav" 21000 21600     # fading
    expect_silent "$T/c.wav" 23400 26400
    ;;
no_device)
    # SDL's audio cannot start: the game runs silent and says so once.
    env QH_VIDEO=headless QH_FIXED_STEP_MS=80 QH_AUDIO=sdl SDL_AUDIODRIVER=none QH_EXIT_AFTER_FRAMES=200 \
        "$game" >/dev/null 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    [ "$(grep -c 'no sound device' "$L")" = 1 ] || fail "'no sound device' not logged exactly once"
    ;;
sdl_dummy)
    # SDL's dummy driver is a device: nothing to report.
    env QH_VIDEO=headless QH_FIXED_STEP_MS=80 QH_AUDIO=sdl SDL_AUDIODRIVER=dummy QH_EXIT_AFTER_FRAMES=200 \
        "$game" >/dev/null 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    [ -f "$L" ] || fail "no log"
    grep -q 'no sound device' "$L" && fail "'no sound device' logged"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"

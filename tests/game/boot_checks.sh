#!/usr/bin/env bash
# Runs the game binary headless (or under SDL's offscreen driver) and checks
# what a player and a test harness see: output, log, exit codes, screenshots.
#   boot_checks.sh CASE GAME [PNGCMP GOLDEN_DIR [QHPROFILE SCRIPT_DIR]]
# With QH_UPDATE_GOLDEN=1 the screenshot cases write their golden instead.
set -u
case_name="$1"
game="$2"
pngcmp="${3:-}"
golden_dir="${4:-}"
qhprofile="${5:-}"
script_dir="${6:-}"
run_dir="$(dirname "$game")"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
mkdir "$T/Documents"
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR
export HOME="$T"
# No run needs a sound card: the null output mixes on the game's clock. The
# SDL cases start SDL's audio too, on its dummy driver. Links are only recorded.
export QH_AUDIO=null
export QH_SHELL=record
# The cases read the debugger lines on stderr ("dbg: ..."): a plain run keeps
# them off the terminal (the quiet_terminal case checks that).
export QH_DEBUG=1
# (An array, not a function: env execs the game, so $! is the game's pid.)
sdl_run=(env QH_AUDIO=sdl SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen)
fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$T/out" 2>/dev/null; echo "--- stderr"; cat "$T/err" 2>/dev/null; exit 1; }
expect_line() { grep -qxF -- "$2" "$1" || fail "missing line '$2' in $(basename "$1")"; }

headless() { env QH_VIDEO=headless QH_FIXED_STEP_MS=16 "$@"; }
# The main menu's golden run: the logos take 88 frames, the menu's
# transitions end within 0.5 s; the start button's glow breathes on the
# game's fixed steps, so the last frame is the same every run.
menu_run() { env QH_VIDEO=headless QH_FIXED_STEP_MS=80 QH_EXIT_AFTER_FRAMES=200 "$@"; }
log_of() { echo "$1/Documents/Brass Otter/Quillhart/Quillhart_log.txt"; }
L="$(log_of "$T")"

# same_as_golden SHOT NAME: the screenshot equals tests/golden/game/NAME.
same_as_golden() {
    if [ "${QH_UPDATE_GOLDEN:-}" = 1 ]; then
        cp "$1" "$golden_dir/$2" || fail "cannot write the golden $2"
        return 0
    fi
    "$pngcmp" "$1" "$golden_dir/$2" >"$T/cmp" 2>&1 || fail "$2: $(cat "$T/cmp")"
}
# A copy of the run folder (program, pack, loose Branding) to write into.
copy_run() {
    mkdir "$1" && cp "$game" "$run_dir/qh.dat" "$1/" && cp -r "$run_dir/Branding" "$1/" || fail "cannot copy the run folder"
}

# start_first CMD...: a game left running (until stop_first) once its start is complete.
first=""
start_first() {
    "$@" >"$T/first.out" 2>"$T/first.err" &
    first=$!
    for _ in $(seq 1 600); do
        grep -q "dbg: init complete" "$T/first.err" 2>/dev/null && return 0
        kill -0 $first 2>/dev/null || break
        sleep 0.1
    done
    kill $first 2>/dev/null
    fail "first instance did not start: $(cat "$T/first.err")"
}
# stop_first: SIGTERM ends it the normal way, with exit code 0.
stop_first() {
    kill -TERM $first; wait $first; local first_rc=$?
    [ $first_rc -eq 0 ] || fail "first instance exit $first_rc after SIGTERM"
}

case "$case_name" in
headless)
    headless QH_EXIT_AFTER_FRAMES=5 "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    expect_line "$T/err" "dbg: signals added"
    expect_line "$T/err" "dbg: gfx init"
    expect_line "$T/err" "dbg: init complete"
    expect_line "$T/err" "dbg: Out app"
    [ -s "$T/out" ] && fail "stdout is not empty"
    ;;
quiet_terminal)
    # A player's run, without QH_DEBUG: the menu is reached and the terminal
    # stays empty, no debugger line, start-up step or movie header on it.
    env -u QH_DEBUG QH_VIDEO=headless QH_FIXED_STEP_MS=80 QH_EXIT_AFTER_FRAMES=200 "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    [ -s "$T/out" ] && fail "stdout is not empty"
    [ -s "$T/err" ] && fail "stderr is not empty"
    expect_line "$L" "Application:Quillhart 1.0 EN"
    # The new-game road plays the intro movies: their comment headers are
    # debugger lines too. What is under test is the program's own terminal,
    # so the program runs, and its one way in for input is the script hook:
    # the road stays a script of frame-numbered events. (The road itself,
    # what it saves, is played by node names in process: tests/game/boot.)
    env -u QH_DEBUG QH_VIDEO=headless QH_FIXED_STEP_MS=40 QH_EXIT_AFTER_FRAMES=100000 \
        QH_INPUT_SCRIPT="$script_dir/new_game.txt" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc (new game)"
    [ -s "$T/out" ] && fail "stdout is not empty (new game)"
    [ -s "$T/err" ] && fail "stderr is not empty (new game)"
    grep -qxF 'wstr "Anna"' <("$qhprofile" dump "$T/Documents/Brass Otter/Quillhart/Profiles/common.dat") ||
        fail "the new game did not reach its player"
    ;;
no_sound_card)
    # A machine without a sound card, CI's kind: SDL's audio on ALSA, whose
    # only device is a card no machine has. The menu is reached, the game
    # runs silent, its log says so in one line, and the terminal stays empty:
    # ALSA's own errors are debugger lines.
    printf 'pcm.!default { type hw card qh_no_such_card }\nctl.!default { type hw card qh_no_such_card }\n' >"$T/alsa.conf"
    no_card=(env QH_AUDIO=sdl SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$T/alsa.conf" QH_VIDEO=headless
             QH_FIXED_STEP_MS=80 QH_EXIT_AFTER_FRAMES=200)
    env -u QH_DEBUG "${no_card[@]}" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    [ -s "$T/out" ] && fail "stdout is not empty"
    [ -s "$T/err" ] && fail "stderr is not empty"
    [ "$(grep -cxF "no sound device" "$L")" = 1 ] || fail "the log does not say once that there is no sound device"
    # The control: with QH_DEBUG=1 what was kept off the terminal shows.
    "${no_card[@]}" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc (QH_DEBUG=1)"
    grep -q "^dbg: ALSA lib .*qh_no_such_card" "$T/err" || fail "ALSA's errors are not among the debugger lines"
    ;;
unreachable_display)
    # A display that is named but does not answer is named back; exit code 1.
    # (SDL's attempt leaves a suppressed leak behind: the leak checker of
    # sanitizer builds is not to count it on stderr.)
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u QH_VIDEO DISPLAY=:31999 \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 1 ] || fail "exit $rc, expected 1"
    [ "$(cat "$T/err")" = "cannot open display :31999" ] || fail "stderr is not the one line"
    [ -s "$T/out" ] && fail "stdout is not empty"
    ;;
log_file)
    headless QH_EXIT_AFTER_FRAMES=5 "$game" >"$T/out" 2>"$T/err" || fail "exit $?"
    L="$T/Documents/Brass Otter/Quillhart/Quillhart_log.txt"
    [ -f "$L" ] || fail "no log at $L"
    [ "$(head -1 "$L")" = 'E:2361 A:$WCREV$' ] || fail "first log line: $(head -1 "$L")"
    expect_line "$L" "Version:1.0"
    # A new account has no Documents folder yet: it is made with the rest.
    rm -rf "$T/Documents"
    headless QH_EXIT_AFTER_FRAMES=100 "$game" >"$T/out" 2>"$T/err" || fail "exit $? without Documents"
    [ -f "$L" ] || fail "no log at $L without Documents"
    expect_line "$L" "Version:1.0"
    # When it cannot be made (a file in its way), "Data" beside the program is made and used.
    rm -rf "$T/Documents" && echo "not a folder" >"$T/Documents"
    copy_run "$T/run"
    headless QH_EXIT_AFTER_FRAMES=2 "$T/run/$(basename "$game")" >"$T/out" 2>"$T/err" || fail "fallback exit $?"
    [ -f "$T/run/Data/Quillhart_log.txt" ] || fail "no log in $T/run/Data"
    # Its first lines say which folder and why.
    [ "$(sed -n 2p "$T/run/Data/Quillhart_log.txt")" = \
      "data folder:$T/run/Data (cannot write $T/Documents/Brass Otter/Quillhart: Not a directory)" ] ||
        fail "second log line: $(sed -n 2p "$T/run/Data/Quillhart_log.txt")"
    # Neither can be written: one line names both, and the game runs on without a log.
    rm -rf "$T/run/Data" && echo "not a folder" >"$T/run/Data"
    headless QH_EXIT_AFTER_FRAMES=2 "$T/run/$(basename "$game")" >"$T/out" 2>"$T/err" || fail "exit $? without a folder"
    expect_line "$T/err" "cannot write $T/Documents/Brass Otter/Quillhart or $T/run/Data: no log, nothing saved"
    expect_line "$T/err" "dbg: Out app"
    ;;
no_display)
    # No display and no QH_VIDEO=headless: one line and exit code 1, before any window, thread or file.
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u QH_VIDEO "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 1 ] || fail "exit $rc, expected 1"
    [ "$(cat "$T/err")" = "no display: set DISPLAY, or QH_VIDEO=headless to run without a window" ] ||
        fail "stderr is not the one line"
    [ -s "$T/out" ] && fail "stdout is not empty"
    [ -e "$T/Documents/Brass Otter" ] && fail "the data folder was made"
    ;;
about_tap)
    # A tap on "About" ((400, 282) of the menu, (512, 361) on the screen): press and
    # release in one frame open the dialog, whose text reads on an opaque backing.
    printf '150 move 512 361\n152 down left\n152 up left\n' >"$T/tap.txt"
    menu_run QH_INPUT_SCRIPT="$T/tap.txt" QH_SCREENSHOT="$T/about.png" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    same_as_golden "$T/about.png" about.png
    ;;
main_menu)
    menu_run QH_SCREENSHOT="$T/menu.png" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    same_as_golden "$T/menu.png" main_menu.png
    grep -e "can't load" -e "not found" "$L" && fail "the log reports missing data"
    expect_line "$L" "Application:Quillhart 1.0 EN"
    expect_line "$T/err" "dbg: NewLoading"
    expect_line "$T/err" "dbg: NewMainMenu"
    ;;
gen_file_map)
    copy_run "$T/run"
    env QH_VIDEO=headless QH_FIXED_STEP_MS=80 "$T/run/quillhart" -GenFileMap >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "generation exit $rc"
    [ "$(head -c4 "$T/run/qh.data")" = PMLF ] || fail "qh.data does not start with PMLF"
    for id in _XFG SLNP SMNA; do grep -q "$id" "$T/run/qh.data" || fail "qh.data has no $id section"; done
    ls "$T/run" | grep -q temp.tmp && fail "temp.tmp left behind"
    grep -q "file map" "$L" && fail "the log reports the file map"
    # A start with the file map reaches the same main menu.
    menu_run QH_SCREENSHOT="$T/menu.png" "$T/run/quillhart" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc with the file map"
    same_as_golden "$T/menu.png" main_menu.png
    ;;
gen_file_map_unwritable)
    copy_run "$T/run"
    mkdir "$T/run/qh.data"
    env QH_VIDEO=headless QH_FIXED_STEP_MS=80 "$T/run/quillhart" -GenFileMap >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 1 ] || fail "exit $rc, expected 1"
    expect_line "$L" "can't write file map:qh.data"
    ;;
no_pack)
    mkdir "$T/run" && cp "$game" "$T/run/"
    headless QH_EXIT_AFTER_FRAMES=5 "$T/run/$(basename "$game")" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 255 ] || fail "exit $rc, expected 255 (-1)"
    expect_line "$T/err" "Error: can't load:Data/config.xml"
    ;;
focus_pause)
    # On the main menu the game is paused, as it starts: losing the focus opens nothing.
    printf '150 focus off\n' >"$T/off.txt"
    menu_run QH_INPUT_SCRIPT="$T/off.txt" QH_SCREENSHOT="$T/menu.png" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc (focus lost on the menu)"
    same_as_golden "$T/menu.png" main_menu.png
    # In the demo room ("Chapter select" at (865, 317), "Demo room" at (512, 668), then chapter 1's loading
    # screen for 3 s) losing the focus opens the pause panel; "Resume" is at
    # (512, 489).
    room='160 move 865 317\n161 down left\n162 up left\n200 move 512 668\n201 down left\n202 up left\n'
    printf "$room"'268 focus off\n' >"$T/off.txt"
    room_run() { env QH_VIDEO=headless QH_FIXED_STEP_MS=80 QH_EXIT_AFTER_FRAMES=298 QH_PLAYER=Player "$@"; }
    room_run QH_INPUT_SCRIPT="$T/off.txt" QH_SCREENSHOT="$T/paused.png" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc (focus lost in the room)"
    # Dimmed under the pause panel: losing the focus paused the game.
    same_as_golden "$T/paused.png" focus_paused.png
    printf "$room"'268 focus off\n270 focus on\n272 move 512 489\n273 down left\n274 up left\n275 move 0 0\n' >"$T/resume.txt"
    room_run QH_INPUT_SCRIPT="$T/resume.txt" QH_SCREENSHOT="$T/resumed.png" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc (resumed)"
    # Undimmed and without the panel: the pause was released. (Its own
    # golden: the gear's glow pulses on the game's time, which the pause held.)
    same_as_golden "$T/resumed.png" focus_resumed.png
    ;;
exit_link)
    # The first line of "link.txt" beside the program opens at exit, when it
    # is an http(s) address; anything else is logged and nothing runs.
    copy_run "$T/run"
    printf 'https://example.org/x\r\n' >"$T/run/link.txt"
    headless QH_EXIT_AFTER_FRAMES=5 "$T/run/quillhart" >"$T/out" 2>"$T/err" || fail "exit $? with a link"
    [ "$(grep 'shell:' "$T/err")" = "dbg: shell: xdg-open https://example.org/x" ] || fail "the link was not opened once, whole"
    printf 'file:///etc/passwd\n' >"$T/run/link.txt"
    headless QH_EXIT_AFTER_FRAMES=5 "$T/run/quillhart" >"$T/out" 2>"$T/err" || fail "exit $? with a file link"
    grep -q 'shell:' "$T/err" && fail "a file link was opened"
    [ "$(grep -c 'not an http(s) URL' "$L")" = 1 ] || fail "the refused link was not logged once"
    rm "$T/run/link.txt"
    headless QH_EXIT_AFTER_FRAMES=5 "$T/run/quillhart" >"$T/out" 2>"$T/err" || fail "exit $? without a link"
    grep -q 'shell:' "$T/err" && fail "something was opened without link.txt"
    grep -q 'link.txt' "$L" && fail "a missing link.txt was logged"
    ;;
menu_quit)
    # "Quit" is at (400, 442) of the menu, (512, 566) on the screen.
    printf '150 move 512 566\n151 down left\n152 up left\n' >"$T/quit.txt"
    env QH_VIDEO=headless QH_FIXED_STEP_MS=80 QH_EXIT_AFTER_FRAMES=100000 QH_INPUT_SCRIPT="$T/quit.txt" "$game" \
        >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    expect_line "$T/err" "dbg: Out app"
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
    grep -q "signals added" "$T/err" && fail "a window opened"
    ;;
sdl_offscreen)
    "${sdl_run[@]}" QH_EXIT_AFTER_FRAMES=3 "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || fail "exit $rc"
    ;;
second_instance)
    # The player's case: no instance name given, the one socket per user and display.
    start_first env -u QH_INSTANCE "${sdl_run[@]}" "$game"
    env -u QH_INSTANCE "${sdl_run[@]}" "$game" >"$T/out" 2>"$T/err"; rc=$?
    stop_first
    [ $rc -eq 255 ] || fail "second exit $rc, expected 255"
    expect_line "$T/err" "Error: Quillhart is started"
    ;;
instance_names)
    # QH_INSTANCE: another name starts beside a running game and runs as usual;
    # the same name meets the single-instance rule.
    name="${QH_INSTANCE:-boot}.names"
    start_first env QH_INSTANCE="$name.a" "${sdl_run[@]}" "$game"
    env QH_INSTANCE="$name.b" QH_EXIT_AFTER_FRAMES=3 "${sdl_run[@]}" "$game" >"$T/out" 2>"$T/err"; rc=$?
    [ $rc -eq 0 ] || { stop_first; fail "another name: exit $rc, expected 0"; }
    expect_line "$T/err" "dbg: init complete"
    env QH_INSTANCE="$name.a" "${sdl_run[@]}" "$game" >"$T/out" 2>"$T/err"; rc=$?
    stop_first
    [ $rc -eq 255 ] || fail "the same name: exit $rc, expected 255"
    expect_line "$T/err" "Error: Quillhart is started"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"

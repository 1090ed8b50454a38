#!/usr/bin/env bash
# The share of one core the game uses while it idles on a screen, in a real
# window: the game runs under its own Xvfb display at 1280x1024 (full screen,
# the default), and the ticks of utime + stime in /proc/<pid>/stat are read
# over the measured seconds (the X server's own time is not counted).
#
#   bench/idle_cpu.sh [build-dir] [screen] [seconds]
#
#   build-dir  a Release build without sanitizers whose game/quillhart and
#              data are built (default build, as run.sh makes it)
#   screen     menu:  the main menu (its start button's glow pulses);
#              about: the About panel, opened by a click, over the menu
#                     (the glow still pulses beside it);
#              room:  a still scene: the demo room ("Chapter select",
#                     then "Demo room") once its gear part is picked up (by a click),
#                     after which nothing in it moves
#              (default menu)
#   seconds    the measured time (default 10)
#
# The clicks are frame-numbered input (QH_INPUT_SCRIPT) at the places of the
# demo data's buttons. Each run gets a fresh HOME with the player "bench"
# (QH_PLAYER, so no name prompt) and QH_AUDIO=null unless QH_AUDIO is set
# (null: the mixer runs as with a sound card, whether the machine has one or
# not; QH_AUDIO=sdl on a machine without one: no mixing). The game gets
# QH_SETTLE seconds (default 12 for the menu, 22 for about, 30 for room) to
# reach the screen, counted from its start, before the measurement. At the end
# it is closed by SIGTERM (its normal exit) and its last presented frame is
# kept as /tmp/idle_cpu_<screen>.png (QH_SCREENSHOT) to see which screen was
# measured. Prints the whole process, then each thread that ran:
#   <screen>: <percent> % of a core (<ticks> ticks in <seconds> s)
#     <thread>[ (main)]: <percent> %
# Needs Xvfb (apt-get install xvfb); not part of CI.
set -euo pipefail
build="${1:-build}"
screen="${2:-menu}"
seconds="${3:-10}"
settle="${QH_SETTLE:-}"
game="$build/game/quillhart"
[ -x "$game" ] || { echo "idle_cpu: $game is not built" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "idle_cpu: Xvfb is not installed (apt-get install xvfb)" >&2; exit 2; }

work="$(mktemp -d /tmp/idle_cpu.XXXXXX)"
xpid=""
gpid=""
cleanup() {
    if [ -n "$gpid" ]; then kill "$gpid" 2>/dev/null || true; fi
    if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=43
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# Frame-numbered input (the game presents 60 frames a second): the clicks come
# when the menu has settled. Client coordinates of the 1280x1024 window: the
# game's 800x600 space is stretched over it.
script="$work/input.txt"
case "$screen" in
menu) : >"$script" ;;
about) printf '900 move 640 480\n910 down left\n914 up left\n' >"$script" ;;
room) printf '700 move 1082 423\n710 down left\n714 up left\n900 move 640 891\n910 down left\n914 up left\n1500 move 83 788\n1510 down left\n1514 up left\n' >"$script" ;;
*) echo "idle_cpu: screen is menu, about or room, not $screen" >&2; exit 2 ;;
esac
# The menu is up and has come in within 12 s; a click at frame 900 (15 s) has
# its screen settled by 22 s, the one at frame 1500 (25 s) by 30 s.
if [ -z "$settle" ]; then
    case "$screen" in
    menu) settle=12 ;;
    room) settle=30 ;;
    *) settle=22 ;;
    esac
fi

mkdir -p "$work/home"
shot="/tmp/idle_cpu_$screen.png"
rm -f "$shot"
(cd "$(dirname "$game")" &&
    DISPLAY=":$display" HOME="$work/home" QH_AUDIO="${QH_AUDIO:-null}" QH_PLAYER=bench QH_INPUT_SCRIPT="$script" \
        QH_SCREENSHOT="$shot" exec ./quillhart) >"$work/game.log" 2>&1 &
gpid=$!
main_tid=$gpid

# utime + stime of the process, then of each thread as "<tid> <ticks> <name>"
# (the name is in parentheses and may hold spaces: the fields after it count).
ticks() { sed 's/.*) //' "/proc/$gpid/stat" | awk '{print $12 + $13}'; }
thread_ticks() {
    for t in /proc/"$gpid"/task/*; do
        printf '%s %s %s\n' "${t##*/}" "$(sed 's/.*) //' "$t/stat" | awk '{print $12 + $13}')" "$(tr ' ' _ <"$t/comm")"
    done 2>/dev/null | sort
}
sleep "$settle"
kill -0 "$gpid" 2>/dev/null || { echo "idle_cpu: the game ended early:" >&2; tail -5 "$work/game.log" >&2; exit 1; }
thread_ticks >"$work/threads0"
start=$(ticks)
sleep "$seconds"
end=$(ticks)
thread_ticks >"$work/threads1"
hz=$(getconf CLK_TCK)
kill -TERM "$gpid"
wait "$gpid" || true
gpid=""
awk -v s="$screen" -v t=$((end - start)) -v hz="$hz" -v sec="$seconds" \
    'BEGIN { printf "%s: %.1f %% of a core (%d ticks in %s s)\n", s, 100 * t / (hz * sec), t, sec }'
# The threads that ran (the main thread's id is the process's).
join "$work/threads0" "$work/threads1" | awk -v hz="$hz" -v sec="$seconds" -v main="$main_tid" \
    '{ d = $4 - $2; if (d > 0) printf "  %s%s: %.1f %%\n", $3, ($1 == main ? " (main)" : ""), 100 * d / (hz * sec) }'

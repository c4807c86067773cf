#!/usr/bin/env bash
# Checks the demo as a newcomer meets it, in a fresh clone of this
# checkout's last commit, on a virtual screen:
#   1. scripts/demo.sh runs until the LumeyeGUI window shows (timed, with
#      the machine's load average: other builds on the machine show in it);
#   2. the build folder holds LumeyeGUI, camsim and lumeye and no other
#      program (no test, no benchmark);
#   3. connected (the port remembered in a private settings folder) and
#      streaming (Camera > Connect, Camera > Stream, typed as a user would),
#      the emulator sends about 5.2 pictures a second, the pace of a
#      USB2Dynamixel line: within 10 % (with --no-pace, only printed).
#   demo-check.sh [--no-pace] [--empty-cache] [--full-build] [--shot FILE]
# --empty-cache: the compiler cache starts empty (a first run); the shared
#   cache is neither used nor touched.
# --full-build: afterwards times scripts/build.sh build in another fresh
#   clone (with its own empty cache under --empty-cache), for comparison.
# --shot FILE: a PNG of the screen while streaming.
# Exits non-zero when a check fails.  Takes minutes: not part of test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

demo_options=()
empty_cache=0
full_build=0
shot=
while [ $# -gt 0 ]; do
  case "$1" in
    --no-pace) demo_options+=(--no-pace) ;;
    --empty-cache) empty_cache=1 ;;
    --full-build) full_build=1 ;;
    --shot) shot=$2; shift ;;
    *) echo "demo-check.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
  shift
done

# The packages of the demo and of this check, before any clock starts.
"$root/scripts/setup.sh" --demo xvfb xdotool x11-apps netpbm

work=$(mktemp -d /tmp/lumeye-demo-check-XXXXXX)
pids=()
cleanup() {
  for pid in ${pids[@]+"${pids[@]}"}; do kill "$pid" 2>/dev/null || true; done
  for pid in ${pids[@]+"${pids[@]}"}; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.5
  done
}
# The compiler cache of one timed build: empty, or the usual one.
use_cache() {
  if [ "$empty_cache" = 1 ]; then
    mkdir -p "$work/$1"
    export LUMEYE_CACHE=$work/$1
    unset CCACHE_DIR
  fi
}

git clone -q "$root" "$work/demo"
use_cache cache-demo

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for 30 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# The port the newcomer connects once, remembered for the next start.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/Lumeye"
printf '[connection]\ntype=0\nport=3\n' >"$XDG_CONFIG_HOME/Lumeye/LumeyeGUI.conf"

echo "== scripts/demo.sh${demo_options[*]+ ${demo_options[*]}} in a fresh clone (load average at start: $(load))"
start=$SECONDS
(cd "$work/demo" && exec scripts/demo.sh ${demo_options[@]+"${demo_options[@]}"} >"$work/demo.log" 2>&1) &
demo_pid=$!
pids+=($demo_pid)
# The window on the screen (Qt also makes a hidden one of that name).
window_id() { xdotool search --onlyvisible --name '^LumeyeGUI' 2>/dev/null | head -n 1; }
window_shown() {
  kill -0 "$demo_pid" 2>/dev/null || { cat "$work/demo.log" >&2; fail "demo.sh ended"; }
  [ -n "$(window_id)" ]
}
wait_for 3600 window_shown || fail "no LumeyeGUI window within an hour"
demo_seconds=$((SECONDS - start))
echo "window shown after $((demo_seconds / 60)) min $((demo_seconds % 60)) s (load average $(load))"

echo "== the build folder's programs"
programs=$(cd "$work/demo/build" && find . -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print | sort)
echo "$programs"
[ "$programs" = "$(printf './app/lumeye/lumeye\n./gui/window/LumeyeGUI\n./tools/camsim/camsim')" ] ||
  fail "the demo built other programs than LumeyeGUI, camsim and lumeye"

echo "== streaming"
id=$(window_id)
camsim_pid=$(pgrep -P "$demo_pid" -x camsim || true)
gui_pid=$(pgrep -P "$demo_pid" -x LumeyeGUI || true)
[ -n "$camsim_pid" ] && [ -n "$gui_pid" ] || fail "the camera emulator or the window's program is not running"
pids+=("$gui_pid" "$camsim_pid")
type_keys() {
  xdotool windowfocus --sync "$id"
  xdotool key --delay 100 "$@"
}
sent() { sed -n 's/^wchar: //p' "/proc/$camsim_pid/io"; }
base=$(sent)
type_keys alt+c c
# Connected: the camera check has been answered.
connected() { [ "$(sent)" -ge $((base + 7)) ]; }
wait_for 30 connected || fail "Connect did not reach the emulator"
sleep 1
type_keys alt+c t
streaming() { [ "$(sent)" -gt $((base + 3 * 19200)) ]; }
wait_for 30 streaming || fail "Stream did not start"
sleep 2
before=$(sent)
t0=$(date +%s.%N)
sleep 10
after=$(sent)
t1=$(date +%s.%N)
# Bytes sent over the picture's 19,200: the few register replies count as
# fractions of a picture (under 1 %).
rate=$(awk -v b="$before" -v a="$after" -v t0="$t0" -v t1="$t1" 'BEGIN {printf "%.2f", (a - b) / 19200 / (t1 - t0)}')
echo "the emulator sends $rate pictures a second (the line allows 5.2; load average $(load))"
if [ -n "$shot" ]; then
  xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$shot"
  echo "screen: $shot"
fi
if [ ${#demo_options[@]} -eq 0 ]; then
  awk -v r="$rate" 'BEGIN {exit !(r >= 5.2 * 0.9 && r <= 5.2 * 1.1)}' ||
    fail "the stream does not keep the line's pace"
fi

xdotool windowfocus --sync "$id" key ctrl+q
wait_for 30 eval '! kill -0 $demo_pid 2>/dev/null' || fail "the window did not close"

if [ "$full_build" = 1 ]; then
  git clone -q "$root" "$work/full"
  use_cache cache-full
  echo "== scripts/build.sh build in another fresh clone (load average at start: $(load))"
  start=$SECONDS
  (cd "$work/full" && scripts/build.sh build >"$work/full.log" 2>&1) || { tail -n 30 "$work/full.log" >&2; fail "the full build failed"; }
  full_seconds=$((SECONDS - start))
  echo "full build took $((full_seconds / 60)) min $((full_seconds % 60)) s (load average $(load))"
  echo "the demo took $((100 * demo_seconds / full_seconds)) % of the full build's time"
fi
echo "== demo checked"

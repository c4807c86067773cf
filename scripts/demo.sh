#!/usr/bin/env bash
# Installs what the demo needs, builds LumeyeGUI, the camera emulator and
# the command-line tool lumeye (nothing else), and starts LumeyeGUI on the
# emulator.
#   demo.sh [--no-pace] [--vary-light N] [--scene shaded|flat]
# The emulator sends at the speed LumeyeGUI sets on the port, as a real line
# does (USB2Dynamixel: 1,000,000 baud, about 5 pictures a second);
# --no-pace lets it send as fast as the pseudo-terminal takes the bytes.
# --vary-light N changes the scene's light every N pictures (normal,
# brighter, darker, warmer), for a table that must hold under each.
# The scene is shaded and noisy like a camera's; --scene flat paints each
# object in one colour.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

pace=()
light=()
scene=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-pace) pace=(--no-pace) ;;
    --vary-light)
      if [ $# -lt 2 ] || ! [[ "$2" =~ ^[1-9][0-9]{0,5}$ ]]; then
        echo "demo.sh: --vary-light needs a number of pictures, 1 or more (try --help)" >&2
        exit 2
      fi
      light=(--vary-light "$2")
      shift
      ;;
    --scene)
      if [ $# -lt 2 ] || { [ "$2" != shaded ] && [ "$2" != flat ]; }; then
        echo "demo.sh: --scene needs shaded or flat (try --help)" >&2
        exit 2
      fi
      scene=(--scene "$2")
      shift
      ;;
    -h | --help)
      sed -n '2,12s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    *)
      echo "demo.sh: unknown option '$1' (try --help)" >&2
      exit 2
      ;;
  esac
  shift
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  # Offered below: installs the virtual screen, so that the offer works.
  scripts/setup.sh --demo xvfb
  echo "LumeyeGUI needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set (try: xvfb-run scripts/demo.sh)." >&2
  exit 1
fi

scripts/setup.sh --demo
# The same folder and options as a full build, which later reuses all this.
# lumeye is small and lets the manual's command-line steps work at once.
scripts/build.sh build --target LumeyeGUI --target camsim --target lumeye

comdir=$(mktemp -d /tmp/lumeye-demo-XXXXXX)
build/tools/camsim/camsim --dir "$comdir" --port 3 ${pace[@]+"${pace[@]}"} ${light[@]+"${light[@]}"} \
  ${scene[@]+"${scene[@]}"} &
camsim_pid=$!
trap 'kill $camsim_pid 2>/dev/null; wait $camsim_pid 2>/dev/null; rmdir "$comdir" 2>/dev/null' EXIT
export COM_PORT_DIR=$comdir
for _ in $(seq 100); do [ -e "$comdir/COM3" ] && break; sleep 0.1; done
echo "Camera emulator on COM3 (COM_PORT_DIR=$comdir)"
build/gui/window/LumeyeGUI

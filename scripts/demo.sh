#!/usr/bin/env bash
# Installs what is missing, builds, and starts LumeyeGUI on the built-in
# camera emulator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "LumeyeGUI needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set (try: xvfb-run scripts/demo.sh)." >&2
  exit 1
fi

scripts/setup.sh
scripts/build.sh build

camsim_pid=
if [ -x build/tools/camsim/camsim ]; then
  comdir=$(mktemp -d /tmp/lumeye-demo-XXXXXX)
  build/tools/camsim/camsim --dir "$comdir" --port 3 &
  camsim_pid=$!
  export COM_PORT_DIR=$comdir
  trap 'kill $camsim_pid 2>/dev/null; wait $camsim_pid 2>/dev/null; rmdir "$comdir" 2>/dev/null' EXIT
  for _ in $(seq 50); do [ -e "$comdir/COM3" ] && break; sleep 0.1; done
  echo "Camera emulator on COM3 (COM_PORT_DIR=$comdir)"
fi
build/gui/window/LumeyeGUI

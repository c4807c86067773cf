#!/usr/bin/env bash
# Installs the Windows installer silently into a fresh Wine prefix, as a
# user would with a double click, and checks what it installed:
#   - the programs, the Start-menu entry and the uninstaller are in place,
#     and the installed LumeyeGUI.exe loads only DLLs of its folder or of
#     Windows;
#   - lumeye.exe finds the camera emulator on a pseudo-terminal mapped as
#     COM3 (lumeye.exe --port 3 check);
#   - LumeyeGUI.exe, started in its folder as the Start-menu entry starts it,
#     shows its window under Xvfb with the windows platform; the window is
#     saved as a PNG;
#   - the uninstaller removes the programs again.
#
#   scripts/wine-install-check.sh INSTALLER [SCREENSHOT]
# Expects build (the Linux camera emulator) to be built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
installer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shot=${2:-$root/build-win/lumeyegui-wine.png}

export WINEPREFIX=$root/build-win/install-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
unset QT_QPA_PLATFORM WINEPATH QT_PLUGIN_PATH
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"

work=$(mktemp -d)
pids=()
cleanup() {
  # Wine's processes first, while their server still runs to end them.
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "wine-install-check: $*" >&2; exit 1; }
# Polls a condition once a second for up to $1 seconds.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq "$seconds"); do
    "$@" && return 0
    sleep 1
  done
  return 1
}

wineserver -f -p </dev/null >/dev/null 2>&1 &
pids+=($!)
wineboot -i >/dev/null 2>&1 || true

echo "== silent install"
timeout 300 wine "$installer" /S </dev/null
folder="$WINEPREFIX/drive_c/Program Files/Lumeye"
for file in LumeyeGUI.exe lumeye.exe padwatch.exe Qt5Core.dll platforms/qwindows.dll \
    platforms/qoffscreen.dll styles/qwindowsvistastyle.dll LICENSE.txt Uninstall.exe; do
  [ -f "$folder/$file" ] || fail "the installer did not install $file"
done
shortcut=$(find "$WINEPREFIX/drive_c" -iname 'LumeyeGUI.lnk' | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu entry for LumeyeGUI"
# The entry starts LumeyeGUI in its folder (where camerareg15.txt goes).
strings -a -e l "$shortcut" | grep -qx 'C:\\Program Files\\Lumeye' ||
  fail "the Start-menu entry does not start LumeyeGUI in its folder"
echo "installed; Start-menu entry ${shortcut#"$WINEPREFIX"/}"
"$root/scripts/windows-imports.sh" "$folder"

# LumeyeGUI starts without a console window; lumeye and padwatch are console
# programs.  Each carries its version; LumeyeGUI also its icon.
subsystem() { x86_64-w64-mingw32-objdump -p "$folder/$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-fA-F]*[[:space:]]*//p'; }
version=$(sed -n 's/^project(Lumeye VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
for program in LumeyeGUI.exe lumeye.exe padwatch.exe; do
  expected="(Windows CUI)"
  [ "$program" = LumeyeGUI.exe ] && expected="(Windows GUI)"
  [ "$(subsystem "$program")" = "$expected" ] || fail "$program is not a $expected program: $(subsystem "$program")"
  wrestool --type=16 --raw -x "$folder/$program" | strings -a -e l | grep -qx "$version" ||
    fail "$program carries no version information $version"
done
wrestool --type=14 -l "$folder/LumeyeGUI.exe" | grep -q group_icon || fail "LumeyeGUI.exe carries no icon"
echo "LumeyeGUI.exe: $(subsystem LumeyeGUI.exe) with its icon; lumeye.exe, padwatch.exe: $(subsystem lumeye.exe); all version $version"

echo "== lumeye.exe --port 3 check, against the camera emulator"
"$root/build/tools/camsim/camsim" --dir "$work" --port 3 >/dev/null 2>&1 &
pids+=($!)
wait_for 30 test -e "$work/COM3" || fail "the camera emulator did not start"
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn "$work/COM3" "$WINEPREFIX/dosdevices/com3"
check=$(cd "$folder" && timeout 120 wine ./lumeye.exe --port 3 check </dev/null | tr -d '\r') ||
  fail "lumeye.exe --port 3 check failed: $check"
echo "$check"
case "$check" in
  *Found*) ;;
  *) fail "lumeye.exe did not find the camera: $check" ;;
esac

echo "== LumeyeGUI.exe under Xvfb"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for 30 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
# No platform is named (Wine would not pass QT_QPA_PLATFORM on anyway): the
# window that appears on the X display is the windows platform's.
(cd "$folder" && exec wine ./LumeyeGUI.exe </dev/null >/dev/null 2>&1) &
gui_pid=$!
pids+=($gui_pid)
window_id() { xwininfo -root -tree 2>/dev/null | awk '/"LumeyeGUI"/ && / [0-9]+x[0-9]+\+/ {print $1; exit}'; }
window_shown() { [ -n "$(window_id)" ]; }
wait_for 120 window_shown || fail "no LumeyeGUI window appeared"
id=$(window_id)
xwininfo -id "$id" | sed -n 's/^ *\(Width\|Height\): /  \1: /p'
# A window that shows its controls has text, frames and images: many
# colours; one just mapped is still a plain area.
drawn() {
  xwd -silent -id "$id" | xwdtopnm 2>/dev/null >"$work/shot.ppm" &&
    [ "$(ppmhist -noheader "$work/shot.ppm" | wc -l)" -ge 8 ]
}
wait_for 60 drawn || fail "the LumeyeGUI window shows nothing"
colours=$(ppmhist -noheader "$work/shot.ppm" | wc -l)
pnmtopng "$work/shot.ppm" >"$shot"
echo "window shown; screenshot $shot ($colours colours)"

echo "== silent uninstall"
kill "$gui_pid" 2>/dev/null || true
wine "$folder/Uninstall.exe" /S </dev/null || true
wait_for 60 test ! -e "$folder/LumeyeGUI.exe" || fail "the uninstaller left LumeyeGUI.exe"
echo "uninstalled"

#!/usr/bin/env bash
# Installs the Windows installer silently into a fresh Wine prefix, as a
# user would with a double click, and checks what it installed:
#   - the programs, the Start-menu entry and the uninstaller are in place,
#     and the installed LumeyeGUI.exe loads only DLLs of its folder or of
#     Windows;
#   - lumeye.exe finds the camera emulator on a pseudo-terminal mapped as
#     COM3 (lumeye.exe --port 3 check);
#   - LumeyeGUI.exe, started through its Start-menu entry on a 1280 x 800
#     screen with the windows platform, fits the screen at its first start,
#     and a user's steps work in it against the camera emulator on COM3:
#     connect through the port list, capture, save the table through
#     Windows' own save dialog, load it back, Flash LUT
#     (build/tests/wine/test_installed_window, driving the window through
#     build-win/tests/wine/windriver.exe); screenshots of each step are
#     kept in build-win/install-check/shots, the one after the capture also
#     as SCREENSHOT;
#   - the uninstaller removes the programs again.
#
#   scripts/wine-install-check.sh INSTALLER [SCREENSHOT]
# Expects build and build-win (scripts/windows.sh --tests) to be built.
#
# The prefix is drawn as Windows draws: Wine's own fonts (Tahoma for the
# dialog font "MS Shell Dlg 2") are put into its Fonts folder, and programs
# run in a Wine desktop of the screen's size, whose window frames Wine draws
# as Windows does.  The programs run as a standard user, who may not write
# into the install folder: run as root, the script runs itself again as the
# ordinary user lumeye-test (made when missing, as scripts/test-as-user.sh
# does), and the install folder is made read-only once installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
installer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$root/build-win/install-check
shot=${2:-$work/lumeyegui-wine.png}
case "$shot" in /*) ;; *) shot=$PWD/$shot ;; esac

if [ "$(id -u)" -eq 0 ]; then
  user=lumeye-test
  id -u "$user" >/dev/null 2>&1 || useradd --create-home --shell /usr/sbin/nologin "$user"
  # The user passes through every folder above the checkout and reads the
  # builds; the work folder is its own.
  dir=$root
  while [ "$dir" != / ]; do
    runuser -u "$user" -- test -x "$dir" || chmod o+x "$dir"
    dir=$(dirname "$dir")
  done
  rm -rf "$work"
  mkdir -p "$work"
  chown "$user" "$work"
  status=0
  cd "$work"
  runuser -u "$user" -- env -u XAUTHORITY HOME="$work/home" "$root/scripts/wine-install-check.sh" \
    "$installer" "$work/lumeyegui-wine.png" || status=$?
  [ "$status" -ne 0 ] || [ "$shot" = "$work/lumeyegui-wine.png" ] || cp "$work/lumeyegui-wine.png" "$shot"
  exit $status
fi

mkdir -p "$work"
export HOME=$work/home
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
unset QT_QPA_PLATFORM WINEPATH QT_PLUGIN_PATH
rm -rf "$WINEPREFIX" "$HOME" "$work/shots" "$work/measure"
# The user's Documents folder of the prefix is linked to this one.
mkdir -p "$WINEPREFIX" "$HOME/Documents"

tmp=$(mktemp -d)
pids=()
folder="$WINEPREFIX/drive_c/Program Files/Lumeye"
cleanup() {
  # Wine's processes first, while their server still runs to end them.
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -d "$folder" ] && chmod -R u+w "$folder"
  rm -rf "$tmp"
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
# Wine's own fonts, where Windows keeps its fonts.  Debian's Wine looks for
# them beside its data folder under a path it cannot open, and without
# Tahoma Qt's dialog font falls back to the first family Wine lists (here
# DejaVu Math TeX Gyre, whose line is 46 pixels high at 8 points).
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# Every program in a Wine desktop as large as the screen.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f >/dev/null 2>&1

echo "== silent install"
timeout 300 wine "$installer" /S </dev/null
for file in LumeyeGUI.exe lumeye.exe padwatch.exe Qt5Core.dll platforms/qwindows.dll \
    styles/qwindowsvistastyle.dll LICENSE.txt Uninstall.exe; do
  [ -f "$folder/$file" ] || fail "the installer did not install $file"
done
shortcut=$(find "$WINEPREFIX/drive_c" -iname 'LumeyeGUI.lnk' | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu entry for LumeyeGUI"
# The entry starts LumeyeGUI in its folder (where an administrator may put
# camerareg15.txt); a standard user's window moves on to Documents\Lumeye.
strings -a -e l "$shortcut" | grep -qx 'C:\\Program Files\\Lumeye' ||
  fail "the Start-menu entry does not start LumeyeGUI in its folder"
echo "installed; Start-menu entry ${shortcut#"$WINEPREFIX"/}"
"$root/scripts/windows-imports.sh" "$folder"
# As for a standard user on Windows, the install folder is not writable.
chmod -R a-w "$folder"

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
"$root/build/tools/camsim/camsim" --dir "$tmp/cam" --port 3 >/dev/null 2>&1 &
camsim_pid=$!
pids+=($camsim_pid)
wait_for 30 test -e "$tmp/cam/COM3" || fail "the camera emulator did not start"
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn "$tmp/cam/COM3" "$WINEPREFIX/dosdevices/com3"
check=$(cd "$folder" && timeout 120 wine ./lumeye.exe --port 3 check </dev/null | tr -d '\r') ||
  fail "lumeye.exe --port 3 check failed: $check"
echo "$check"
case "$check" in
  *Found*) ;;
  *) fail "lumeye.exe did not find the camera: $check" ;;
esac
kill "$camsim_pid"

echo "== LumeyeGUI.exe on a 1280 x 800 screen, as a standard user"
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for 30 test -s "$tmp/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$tmp/display")"
# The window measured from inside: the measuring run beside a copy of the
# installed DLLs and plugins.
cp -r "$folder" "$work/measure"
chmod -R u+w "$work/measure"
cp "$root/build-win/tests/window/window_measure.exe" "$work/measure/"
files="$WINEPREFIX/drive_c/users/$(id -un)/Documents/Lumeye"
LUMEYE_WINE_SHORTCUT=$(winepath -w "$shortcut") \
LUMEYE_WINE_DRIVER=$root/build-win/tests/wine/windriver.exe \
LUMEYE_WINE_MEASURE=$work/measure \
LUMEYE_WINE_FILES=$files \
LUMEYE_WINE_SHOTS=$work/shots \
  timeout 900 "$root/build/tests/wine/test_installed_window" --gtest_brief=1 </dev/null ||
  fail "the installed window failed its checks (screenshots in $work/shots)"
cp "$work/shots/captured.png" "$shot"
echo "window checked; files went to ${files#"$WINEPREFIX"/}; screenshots in $work/shots, the window at work in $shot"

echo "== silent uninstall"
chmod -R u+w "$folder"
wine "$folder/Uninstall.exe" /S </dev/null || true
wait_for 60 test ! -e "$folder/LumeyeGUI.exe" || fail "the uninstaller left LumeyeGUI.exe"
echo "uninstalled"

#!/usr/bin/env bash
# Runs the Windows builds of the tests under Wine, against the same
# pseudo-terminal peers and camera emulator as on Linux, served by the peer
# daemon (a Linux program) and mapped as COMn of a private Wine prefix.
# Expects build-win (scripts/windows.sh --tests) and build (the Linux peer
# daemon, emulators and test drivers) to be built.
#
#   scripts/wine-tests.sh [SUITE...]    e.g. link/test_link: only those
# The zoom cases of the image views also run at a display scale of 1.5.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win=$root/build-win

qt_free_suites=(serial/test_serial padwatch/test_zigbee)
# The Qt-based ones run offscreen.
qt_suites=(lut/test_lut_model lut/test_lut camera/test_camera commands/test_commands window/test_window link/test_link link/test_link_camsim window_link/test_window_link)
# padwatch.exe on a terminal, driven by a Linux test program.
padwatch_suite=padwatch/padwatch
# What Wine cannot show, left out of the Wine runs (they run on Linux):
#   - a device that vanishes in the middle of a transfer must make the
#     transfer fail as a lost port: Wine reports a closed pseudo-terminal as
#     a silent line, so the transfer only times out.
excluded=(
  link/test_link:Usb2DynWire.DeviceGoneEndsTheTransferAtOnce
)
chosen=" $* "
wanted() { [ "$chosen" = "  " ] || [[ "$chosen" == *" $1 "* ]]; }

export WINEPREFIX=$win/wineprefix
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, and no menu entries on the host.
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"

# A persistent wineserver of our own: each program starts quickly, and the
# server never takes a test's pseudo-terminal as its controlling terminal.
wineserver -f -p </dev/null >/dev/null 2>&1 &
wineserver_pid=$!
peerd_out=$(mktemp)
"$root/build/tests/support/ptypeerd" >"$peerd_out" &
peerd_pid=$!
cleanup() {
  kill "$peerd_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wait "$wineserver_pid" 2>/dev/null || true
  rm -f "$peerd_out"
}
trap cleanup EXIT

for _ in $(seq 200); do grep -q PORT "$peerd_out" && break; sleep 0.05; done
export PTYPEERD_PORT=$(awk '/PORT/ {print $2}' "$peerd_out")
wineboot -i >/dev/null 2>&1 || true
# Wine's own fonts where Windows keeps its fonts, so that what draws with
# Windows' fonts draws as on Windows (Debian's Wine does not find them by
# itself; see scripts/wine-install-check.sh).
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
mkdir -p "$WINEPREFIX/dosdevices"
# Wine hands no QT_* variable of Linux to a Windows program, so what Qt
# must see goes into the prefix's own environment.  The offscreen platform
# of a Windows Qt reads its fonts from one folder (it has no system font
# list to ask): DejaVu, as on Linux.  (The test programs choose offscreen
# themselves, and Qt finds its plugins beside its DLLs in the cache.)
wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "$(winepath -w /usr/share/fonts/truetype/dejavu)" /f \
  >/dev/null 2>&1
# A scale left behind by a run that was stopped (the scaled runs below set one).
wine reg delete 'HKCU\Environment' /v QT_SCALE_FACTOR /f >/dev/null 2>&1 || true

failed=0
# run SUITE [FILTER]: the suite, less what Wine cannot show, or only the
# tests FILTER names (a filter that names none fails).
run() {
  echo "== wine $1.exe${2:+ ($2)}"
  local left_out=()
  for entry in "${excluded[@]}"; do
    [ "${entry%%:*}" = "$1" ] && left_out+=("${entry#*:}")
  done
  local filter=()
  if [ -n "${2:-}" ]; then
    filter=("--gtest_filter=$2")
  elif [ ${#left_out[@]} -gt 0 ]; then
    filter=("--gtest_filter=-$(IFS=:; echo "${left_out[*]}")")
    echo "   (left out under Wine: ${left_out[*]})"
  fi
  # Qt's file dialog asks Wine for the label of drive Z: (the Linux root),
  # which Wine refuses with a line on stderr: not ours to show.  The full
  # output is kept so that a run that hangs names the test it hung in; what
  # is shown is what --gtest_brief shows, failures and the summary.
  local out
  out=$(mktemp)
  if ! timeout 900 wine "$win/tests/$1.exe" "${filter[@]}" </dev/null >"$out" \
      2> >(grep -v 'Read access denied for device' >&2); then
    failed=1
    # A suite that never finished (hung, crashed) names the test it was in;
    # one that ran to its end lists its failures itself.
    if ! tr -d '\r' <"$out" | grep -q '^\[=\+\] [0-9]* tests\? from .* ran\.'; then
      echo "   (did not finish; last test started: $(tr -d '\r' <"$out" | grep '^\[ RUN' | tail -n 1))"
    fi
  fi
  if grep -q 'Running 0 tests' "$out"; then
    failed=1
    echo "   (no test ran)"
  fi
  tr -d '\r' <"$out" | grep -v -E '^\[ +(RUN|OK) +\]|^\[-+\]|^\[=+\] Running|^$' || true
  rm -f "$out"
}

for suite in "${qt_free_suites[@]}"; do
  wanted "$suite" && run "$suite"
done

# The Qt they were built against, and the MinGW runtime DLLs it needs.
qt=$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$win/CMakeCache.txt")
dll_dirs=("$qt/bin")
for dll in libstdc++-6.dll libwinpthread-1.dll; do
  dll_dirs+=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)")")
done
for suite in "${qt_suites[@]}"; do
  wanted "$suite" || continue
  if [ ! -f "$win/tests/$suite.exe" ]; then
    echo "== $suite.exe is not built (scripts/windows.sh --tests builds it)"
    failed=1
    continue
  fi
  WINEPATH=$(for d in "${dll_dirs[@]}"; do winepath -w "$d"; done | paste -sd ';') run "$suite"
done

# The zoom of the camera images again at a display scale of 1.5, as the
# Windows Qt draws when asked to scale (QT_SCALE_FACTOR, through the
# prefix's environment): camera pixels whole squares of device pixels, the
# mouse finding the one painted under it.
scaled_suites=(
  "window/test_window:Zooms/WindowZoom.*:WindowZoomFit.*"
  "lut/test_lut:EveryZoom/ImageDrag.*:PixelImageViewScale.*"
)
wine reg add 'HKCU\Environment' /v QT_SCALE_FACTOR /d 1.5 /f >/dev/null 2>&1
for entry in "${scaled_suites[@]}"; do
  suite=${entry%%:*}
  wanted "$suite" || continue
  [ -f "$win/tests/$suite.exe" ] || continue  # reported above
  WINEPATH=$(for d in "${dll_dirs[@]}"; do winepath -w "$d"; done | paste -sd ';') run "$suite" "${entry#*:}"
done
wine reg delete 'HKCU\Environment' /v QT_SCALE_FACTOR /f >/dev/null 2>&1 || true

if wanted "$padwatch_suite"; then
  echo "== padwatch.exe under Wine"
  if ! PADWATCH_EXE="$win/app/padwatch/padwatch.exe" timeout 300 \
      "$root/build/tests/padwatch/test_padwatch_wine" --gtest_brief=1 </dev/null; then
    failed=1
  fi
fi
exit $failed

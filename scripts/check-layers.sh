#!/usr/bin/env bash
# Checks that the code which holds no widget stays free of them:
#   1. no source of the serial, link, table model, file or camera units, nor
#      of lumeye, includes a Qt Widgets header of Qt 5 or Qt 6 (CMake
#      already refuses such a library that links Qt Widgets);
#   2. the lumeye built links the folder's Qt version and no Qt Widgets
#      library;
#   3. lumeye runs with no display and no platform chosen: it draws a
#      clip's overlays into PNG files with an empty environment.
#
#   scripts/check-layers.sh [BUILD_FOLDER]    (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${1:-build}
cd "$root"

widget_free=(gui/serial gui/link gui/lut/model gui/lut/files gui/camera app/lumeye)
fail() { echo "check-layers: $*" >&2; exit 1; }

# The Qt version the folder was built against.
version=$(sed -n 's/^LUMEYE_QT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
[ -n "$version" ] || fail "$build is not configured"

# 1. Every header of Qt Widgets by name, of Qt 5 and of Qt 6 as far as they
#    are installed (the sources build against both), as an include would
#    name it; the headers of the folder's own version must be among them.
widgets_dirs=$(find /usr/include -maxdepth 3 -type d -name QtWidgets \( -path '*qt5*' -o -path '*qt6*' \) | sort)
grep -q "qt$version" <<<"$widgets_dirs" || fail "no Qt $version Widgets headers found to compare with"
headers=$(for dir in $widgets_dirs; do find "$dir" -maxdepth 1 -type f -printf '%f\n'; done | sed 's/\.h$//' | sort -u)
pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtWidgets/)?($(echo "$headers" | paste -sd'|'))(\\.h)?>"
if found=$(grep -rEn "$pattern" "${widget_free[@]}"); then
  fail "a widget header in code that holds no widget:"$'\n'"$found"
fi

# 2. What the program links: Qt of the folder's version, and no Qt Widgets.
lumeye=$build/app/lumeye/lumeye
[ -x "$lumeye" ] || fail "$lumeye is not built"
libraries=$(ldd "$lumeye")
grep -q "libQt${version}Core" <<<"$libraries" || fail "$lumeye does not link Qt $version"
if grep -E 'libQt[56]Widgets' <<<"$libraries"; then
  fail "lumeye links Qt Widgets"
fi

# 3. A frame and a table of its own, drawn with nothing in the environment.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 19200 /dev/zero | tr '\0' '\145' >"$work/frame.raw"
head -c 4096 /dev/zero | tr '\0' '\003' >"$work/table.lut"
env -i "$lumeye" overlay --lut "$work/table.lut" --frame "$work/frame.raw" --png "$work/out.png" >"$work/shares"
[ "$(head -c 8 "$work/out.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "lumeye wrote no PNG"
# Every pixel falls into a cell of class 3: 100 % Color 3.
[ "$(cut -d' ' -f5 "$work/shares")" = 100.00 ] || fail "lumeye overlay gave: $(cat "$work/shares")"
echo "check-layers: no widgets in ${widget_free[*]}; lumeye links none and runs with no display (Qt $version)"

#!/usr/bin/env bash
# Builds LumeyeGUI, lumeye and padwatch for 64-bit Windows and the things a
# Windows user installs: an installer (NSIS) and a zip of the same folder.
# Prints the installer's path as its last line.
#
#   scripts/windows.sh [--tests]
#
# 1. Qt for MinGW-w64 from Debian's source package (scripts/windows-qt.sh;
#    cached outside the checkout, built once),
# 2. the programs (and with --tests the Windows test programs) in build-win,
# 3. the install folder, checked to load no DLL from outside it but
#    Windows' own, then the installer and the zip in build-win/package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tests=OFF
if [ "${1:-}" = "--tests" ]; then
  tests=ON
fi

say() { echo "windows: $* (at ${SECONDS} s)" >&2; }

qt=$(scripts/windows-qt.sh | tail -n 1)

say "building the programs for Windows against $qt"
scripts/build.sh build-win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_PREFIX_PATH="$qt" -DLUMEYE_QT=ON -DLUMEYE_BENCH=OFF -DLUMEYE_TESTS="$tests" >&2

say "checking the install folder"
dist=$root/build-win/dist
rm -rf "$dist"
cmake --install build-win --prefix "$dist" --strip >/dev/null
scripts/windows-imports.sh "$dist" >&2

say "packing the installer and the zip"
rm -rf build-win/package
(cd build-win && cpack -G "NSIS;ZIP" >/dev/null)
installer=$(ls "$root"/build-win/package/Lumeye-*-win64.exe)
say "done; the zip is $(ls "$root"/build-win/package/Lumeye-*-win64.zip)"
echo "$installer"

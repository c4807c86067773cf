#!/usr/bin/env bash
# Installs the Debian packages the project needs, if any are missing:
#   setup.sh [--demo] [extra sets or packages...]
set -euo pipefail

# What builds and runs LumeyeGUI and the camera emulator: the compiler,
# the build tools (the builds go through ccache when it is there), Qt and
# the icon renderer.
demo_packages=(
  build-essential cmake ninja-build ccache
  qtbase5-dev qtbase5-dev-tools
  librsvg2-bin
)
packages=(
  "${demo_packages[@]}" pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth
  g++-mingw-w64-x86-64
  dpkg-dev lintian desktop-file-utils man-db
  clang libclang-rt-14-dev
)
# --demo: only what scripts/demo.sh builds and runs.
if [ "${1:-}" = --demo ]; then
  packages=("${demo_packages[@]}")
  shift
fi
# Extra package sets, e.g. "wine" for the Windows builds and their test
# runs: Wine, the installer compiler, the icon tool, the fonts the Windows
# tests draw with offscreen and Wine's own fonts (Tahoma, which Windows
# draws its dialogs with; the Wine runs put them into their prefixes);
# "xvfb" for a virtual screen (xvfb-run); "qt6" for the build against Qt 6
# beside the Qt 5 one (-DLUMEYE_QT_VERSION=6): Qt 6's Core, Gui, Widgets and
# Test with its tools (moc, uic, rcc) and its platform plugins; its CMake
# files also look for the OpenGL and Vulkan headers.
for extra in "$@"; do
  case "$extra" in
    wine) packages+=(wine wine64 nsis icoutils fonts-dejavu-core fonts-wine) ;;
    qt6) packages+=(qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev) ;;
    xvfb) packages+=(xvfb xauth) ;;
    *) packages+=("$extra") ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

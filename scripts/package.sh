#!/usr/bin/env bash
# Builds the Debian package: package.sh [FOLDER [cmake options...]]
# (default build-pkg). The programs alone are built in FOLDER with Debian's
# hardening flags, and cpack turns their installation into
# FOLDER/package/lumeye_<version>_<arch>.deb. What ships is built against
# Qt 5; package.sh build-pkg-qt6 -DLUMEYE_QT_VERSION=6 packs a Qt 6 build
# the same way, for scripts/check-package.sh to check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-pkg}
shift || true
cd "$root"

# Hardening as Debian builds its own packages, with immediate binding
# (bindnow) too; CPPFLAGS carries the _FORTIFY_SOURCE setting, which CMake
# has no variable of its own for.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
scripts/build.sh "$dir" -DLUMEYE_TESTS=OFF -DLUMEYE_BENCH=OFF \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@"
rm -f "$dir"/package/*.deb
(cd "$dir" && cpack >/dev/null)
ls "$dir"/package/*.deb

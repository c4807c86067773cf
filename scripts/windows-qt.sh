#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (MinGW-w64) from Debian's own source package
# of the Qt 5 version installed here, and installs it into a cache folder
# outside the checkout.  Prints that folder as its last line.  A second run
# finds the cache and does nothing.
#
# The cache lives in $LUMEYE_CACHE (default ~/.cache/lumeye); its name holds
# the Qt version and a hash of the configure line, so a change rebuilds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${LUMEYE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumeye}
jobs=${LUMEYE_JOBS:-$(nproc)}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# One build at a time: a second run waits, then finds the cache.
exec 9>"$cache/qt-win.lock"
flock 9

say() { echo "windows-qt: $* (at ${SECONDS} s)" >&2; }

# The source package whose version matches the installed development files.
qt_version=$(dpkg-query -W -f='${Version}' qtbase5-dev)
qt_upstream=${qt_version%%+*}
qt_upstream=${qt_upstream#*:}

# Only what the programs and their tests use: Core, Gui, Widgets, Test, the
# windows and offscreen platforms and the Windows styles.  Debian's source
# has no Windows accessibility bridge and no tablet support, so those are
# off; everything else left out only saves build time.
configure_args=(
  -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32-
  -opensource -confirm-license -release -shared -nomake examples -nomake tests
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
  -no-opengl -no-dbus -no-icu -no-fontconfig -no-openssl -no-vulkan -no-direct2d
  -no-feature-accessibility -no-feature-tabletevent
  -no-feature-sql -no-feature-network -no-feature-concurrent -no-feature-xml
  -no-feature-printer -no-feature-sessionmanager -no-feature-statemachine -no-gif -no-ico
  -no-feature-textmarkdownreader -no-feature-textmarkdownwriter -no-feature-textodfwriter
  -no-feature-graphicsview -no-feature-mdiarea -no-feature-calendarwidget
  -no-feature-datetimeedit -no-feature-fontdialog -no-feature-colordialog -no-feature-wizard
  -no-feature-lcdnumber -no-feature-dial -no-feature-syntaxhighlighter -no-feature-undoview
  -no-feature-columnview -no-feature-keysequenceedit -no-feature-splashscreen
  -no-feature-fontcombobox -no-feature-style-stylesheet -no-feature-movie -no-feature-pdf
  # -O1 rather than -O2 (-O3 for QtCore and QtGui): a much shorter build,
  # and the programs draw and talk to the serial port as fast.
  QMAKE_CFLAGS_RELEASE=-O1 QMAKE_CXXFLAGS_RELEASE=-O1
  QMAKE_CFLAGS_OPTIMIZE=-O1 QMAKE_CFLAGS_OPTIMIZE_FULL=-O1
)
config_hash=$(printf '%s\n' "$qt_version" "${configure_args[@]}" | sha256sum | cut -c1-12)
prefix=$cache/qt-win-$qt_upstream-$config_hash

if [ -f "$prefix/.complete" ]; then
  say "Qt $qt_upstream for Windows found in the cache"
  echo "$prefix"
  exit 0
fi

work=$cache/qt-win-work
mkdir -p "$work"

# Links named as Qt's win32-g++ spec calls the compilers, to Debian's
# -posix variants (std::thread and QThread need the posix thread model).
toolbin=$work/toolbin
mkdir -p "$toolbin"
for tool in gcc g++ c++ cpp; do
  ln -sf "$(command -v x86_64-w64-mingw32-$tool-posix)" "$toolbin/x86_64-w64-mingw32-$tool"
done
export PATH=$toolbin:$PATH

# An apt setup of our own (lists and downloads in the cache): deb-src lines
# made from this machine's own sources, the machine's apt left untouched.
fetch_source() {
  local apt=$work/apt
  mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/sources.list.d"
  : >"$apt/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$apt/sources.list"
  fi
  local f
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
  done
  local opts=(
    -o Dir::Etc::SourceList="$apt/sources.list"
    -o Dir::Etc::SourceParts="$apt/sources.list.d"
    -o Dir::State::Lists="$apt/lists"
    -o Dir::Cache="$apt"
    -o Dir::Cache::Archives="$apt/archives"
    -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache=""
    -o APT::Sandbox::User="$(id -un)"
  )
  say "fetching the source of Qt $qt_version"
  apt-get "${opts[@]}" -qq update
  (cd "$work" && apt-get "${opts[@]}" -qq source --download-only "qtbase-opensource-src=$qt_version")
}

src=$work/qtbase-$qt_version
if [ ! -f "$src/.unpacked" ]; then
  ls "$work"/qtbase-opensource-src_*.dsc >/dev/null 2>&1 || fetch_source
  rm -rf "$src"
  say "unpacking"
  dpkg-source --no-check -x "$work"/qtbase-opensource-src_*.dsc "$src" >/dev/null
  touch "$src/.unpacked"
fi

build=$work/build-$config_hash
rm -rf "$work"/build-* "$prefix"
mkdir -p "$build"
cd "$build"
started_at=$SECONDS
say "configuring: ${configure_args[*]} -prefix $prefix"
MAKEFLAGS=-j$jobs "$src/configure" "${configure_args[@]}" -prefix "$prefix" >configure.log 2>&1 ||
  { tail -50 configure.log >&2; say "configure failed, see $build/configure.log"; exit 1; }
configured_at=$SECONDS
say "building with $jobs jobs"
make -j"$jobs" >build.log 2>&1 ||
  { grep -m20 -B2 -A5 -E 'error|Error' build.log >&2 || tail -50 build.log >&2; say "build failed, see $build/build.log"; exit 1; }
built_at=$SECONDS
say "installing"
make -j"$jobs" install >install.log 2>&1 ||
  { tail -50 install.log >&2; say "install failed, see $build/install.log"; exit 1; }
# The licence texts go with the DLLs into the Windows package.
mkdir -p "$prefix/licences"
cp "$src"/LICENSE.LGPL3 "$src"/LICENSE.GPL3 "$prefix/licences/"
printf '%s\n' "$qt_version" "${configure_args[@]}" >"$prefix/configure-line.txt"
# What the build took, kept for choosing what the configure line leaves out.
{
  echo "cores: $(nproc), jobs: $jobs, load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "configure: $((configured_at - started_at)) s"
  echo "build: $((built_at - configured_at)) s"
  echo "install: $((SECONDS - built_at)) s"
} >"$prefix/build-times.txt"
touch "$prefix/.complete"
cd "$cache"
rm -rf "$build"
say "Qt $qt_upstream for Windows built in $((SECONDS / 60)) min $((SECONDS % 60)) s"
echo "$prefix"

#!/usr/bin/env bash
# Configures and builds one build folder:
#   build.sh FOLDER [--target NAME]... [cmake options...]
# With --target only those targets (and what they need) are built; the
# folder is configured the same way, so a later build of everything reuses
# them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
targets=()
options=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ] && [ $# -ge 2 ]; then
    targets+=(--target "$2")
    shift 2
  else
    options+=("$1")
    shift
  fi
done
# Line tables (-g1) are enough for stack traces and line break points, and
# build in much less time than full debug information.  Options given after
# the folder come later and win.
flags="-O2 -g1 -DNDEBUG"
# A compiler cache outside the checkout, shared by every clone: paths under
# the checkout are hashed relative to it, so a fresh clone (as CI makes)
# finds what an earlier build compiled.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-${LUMEYE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumeye}/ccache}
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$root/$dir" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMEYE_WERROR=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" ${options[@]+"${options[@]}"} >/dev/null
cmake --build "$root/$dir" ${targets[@]+"${targets[@]}"} -- -j"$(nproc)"

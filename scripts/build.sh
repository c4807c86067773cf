#!/usr/bin/env bash
# Configures and builds one build folder: build.sh FOLDER [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
# Line tables (-g1) are enough for stack traces and line break points, and
# build in much less time than full debug information.  Options given after
# the folder come later and win.
flags="-O2 -g1 -DNDEBUG"
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMEYE_WERROR=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" "$@" >/dev/null
cmake --build "$root/$dir" -- -j"$(nproc)"

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) in
# build-fuzz and runs each one for SECONDS (default 600) on its seed corpus
# (tests/fuzz/corpus/<target>/) plus what earlier runs found
# (build-fuzz/corpus/<target>/).  Exits non-zero when a target finds a
# crash, a failed oracle or a hang; the input is then in
# build-fuzz/artifacts/<target>/.
#   fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
build=$root/build-fuzz

flags="-O1 -g1 -DNDEBUG"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLUMEYE_FUZZ=ON -DLUMEYE_TESTS=OFF -DLUMEYE_BENCH=OFF -DLUMEYE_WERROR=ON >/dev/null
cmake --build "$build" --target fuzzers -- -j"$(nproc)"

failed=0
while read -r name program corpus; do
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then
    continue
  fi
  found=$build/corpus/$name
  artifacts=$build/artifacts/$name
  mkdir -p "$found" "$artifacts"
  echo "== fuzz $name (${seconds} s)"
  # New inputs go into the first folder; the seeds in the tree stay as they are.
  if "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$found" "$corpus" >"$build/$name.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$build/$name.log" || true
  else
    tail -n 40 "$build/$name.log"
    echo "fuzz $name FAILED: see $build/$name.log and $artifacts/"
    failed=1
  fi
done <"$build/fuzzers.txt"
exit $failed

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the normal build and its test suite, run as root and again as an
#      ordinary user (scripts/test-as-user.sh),
#   2. the same sources built against Qt 6 and the whole suite run there,
#   3. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#      (the fault matrix, minutes of time-outs, runs only in the first run)
#   4. every fuzz target for 20 s (scripts/fuzz.sh; clang, libFuzzer),
#   5. everything cross-compiled for Windows against a Qt built for MinGW-w64
#      (scripts/windows.sh; Qt is built once and cached), the Windows tests
#      run under Wine, and the installer installed into a fresh Wine prefix
#      and checked there,
#   6. the Debian package, built and checked without installing it,
#   7. every command of README.md and docs/ as written, in a fresh clone
#      right after the demo (scripts/docs-check.sh; the compiler cache
#      makes its builds quick).
# Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

stage() { echo "== $* (at ${SECONDS} s)"; }

scripts/setup.sh wine qt6
log=$(mktemp)
trap 'rm -f "$log"' EXIT

stage "build"
scripts/build.sh build
stage "code without widgets stays so"
scripts/check-layers.sh build
stage "tests"
ctest --test-dir build -j"$(nproc)" --output-on-failure --timeout 300 | tee -a "$log"
stage "tests as an ordinary user"
scripts/test-as-user.sh build -j"$(nproc)" --output-on-failure --timeout 300 -LE fault_matrix | tee -a "$log"

# The same sources against Qt 6 (what ships stays Qt 5): built with warnings
# as errors, the widget-free code checked, and the whole suite.
stage "Qt 6 build"
scripts/build.sh build-qt6 -DLUMEYE_QT_VERSION=6
stage "Qt 6: code without widgets stays so"
scripts/check-layers.sh build-qt6
stage "Qt 6 tests"
# The suite mostly waits out time-outs (it keeps about a tenth of two cores
# busy), so twice as many tests at once as cores halve its time here.
ctest --test-dir build-qt6 -j"$((2 * $(nproc)))" --output-on-failure --timeout 300 | tee -a "$log"

stage "sanitizer build"
# -O1, as the sanitizers are usually built: half the build time of -O2, and
# the tests run as fast.
asan_flags="-O1 -g1 -DNDEBUG"
scripts/build.sh build-asan -DLUMEYE_SANITIZE=ON -DLUMEYE_BENCH=OFF \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$asan_flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$asan_flags"
stage "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j"$(nproc)" --output-on-failure --timeout 600 -LE fault_matrix | tee -a "$log"

stage "fuzz targets, briefly (a target that crashes at once fails here)"
scripts/fuzz.sh 20

# Qt for Windows takes about 20 minutes when it is not cached yet (a fresh
# machine); with the cache it returns at once.  It is built here, after
# the Linux tests and not beside them: a build running beside them, even in
# the scheduler's idle class, made the emulators miss reply deadlines.
stage "Qt for Windows"
scripts/windows-qt.sh >/dev/null
stage "Windows cross-build and installer"
installer=$(scripts/windows.sh --tests | tail -n 1)
stage "Windows tests under Wine"
scripts/wine-tests.sh | tee -a "$log"
stage "Windows installer under Wine"
scripts/wine-install-check.sh "$installer" | tee -a "$log"

stage "package"
scripts/package.sh
scripts/check-package.sh build-pkg/package/lumeye_*.deb

stage "the documented commands"
scripts/docs-check.sh

# Every step above stops the script on a failure, so all that ran passed.
passed=$(tr -d '\r' <"$log" | sed -n -e 's/.*tests failed out of \([0-9]*\)$/\1/p' -e 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' |
  awk '{n += $1} END {print n + 0}')
echo "== all tests passed (in ${SECONDS} s)"
echo "summary: $passed passed, 0 failed"

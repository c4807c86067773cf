#!/usr/bin/env bash
# Runs the Windows builds of the Qt-free tests under Wine, against the same
# pseudo-terminal peers as on Linux.  Expects build-win (Windows binaries)
# and build (the Linux peer daemon, emulators and test drivers) to be built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win=$root/build-win

export WINEPREFIX=$win/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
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

for _ in $(seq 100); do grep -q PORT "$peerd_out" && break; sleep 0.05; done
export PTYPEERD_PORT=$(awk '/PORT/ {print $2}' "$peerd_out")
wineboot -i >/dev/null 2>&1 || true
mkdir -p "$WINEPREFIX/dosdevices"

failed=0
for t in tests/serial/test_serial.exe tests/padwatch/test_zigbee.exe; do
  echo "== wine $t"
  if ! timeout 300 wine "$win/$t" --gtest_brief=1 </dev/null; then
    failed=1
  fi
done
echo "== padwatch.exe under Wine"
if ! PADWATCH_EXE="$win/app/padwatch/padwatch.exe" timeout 300 \
    "$root/build/tests/padwatch/test_padwatch_wine" --gtest_brief=1 </dev/null; then
  failed=1
fi
exit $failed

#!/usr/bin/env bash
# Runs a build's test suite while a parallel build keeps every processor
# busy, the way the suite must pass on a loaded machine:
#   test-under-load.sh BUILD_FOLDER [RUNS] [ctest options...]
# The load is a clean rebuild of this project, over and over, in
# build-load/ with one job more than there are processors, in a session of
# its own (as from another terminal).  It starts before the first run and
# is stopped after the last.  Exits non-zero when any run failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
runs=${2:-2}
shift $(( $# < 2 ? $# : 2 ))
load=$root/build-load
jobs=$(( $(nproc) + 1 ))

cmake -S "$root" -B "$load" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
pidfile=$(mktemp)
setsid bash -c "echo \$\$ >'$pidfile'; while :; do cmake --build '$load' --target clean >/dev/null; cmake --build '$load' -- -j$jobs >/dev/null 2>&1; done" </dev/null &
stop_load() {
  local group
  group=$(cat "$pidfile" 2>/dev/null || true)
  [ -n "$group" ] && kill -- "-$group" 2>/dev/null || true
  rm -f "$pidfile"
}
trap stop_load EXIT
sleep 20  # let the build get going

failed=0
for run in $(seq "$runs"); do
  echo "== run $run of $runs under load ($(cut -d' ' -f1-3 /proc/loadavg))"
  ctest --test-dir "$build" -j"$(nproc)" --timeout 300 "$@" || failed=1
done
echo "== load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed

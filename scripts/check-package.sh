#!/usr/bin/env bash
# Checks a built Debian package without installing it:
#   check-package.sh FILE.deb
# lintian finds no errors, the package has no maintainer scripts and a
# Depends line with the libraries of the Qt version it was built against
# (5 or 6), and unpacked into a temporary folder it holds the programs,
# the desktop entry, the icon and the man pages, and its programs run from
# there: lumeye's and LumeyeGUI's --help, padwatch's options against padsim.
set -euo pipefail
deb=$(realpath "$1")
programs=(LumeyeGUI lumeye padwatch camsim padsim)
tmp=$(mktemp -d /tmp/lumeye-package-XXXXXX)
padsim_pid=
cleanup() {
  if [ -n "$padsim_pid" ]; then kill "$padsim_pid" 2>/dev/null || true; wait "$padsim_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
checks=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
check() { checks=$((checks + 1)); }

# Waits up to 10 s for a command to succeed.
wait_for() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

echo "-- lintian"
check
lintian_status=0
lintian_out=$(lintian --fail-on error "$deb" 2>&1) || lintian_status=$?
grep -v 'running with root privileges' <<<"$lintian_out" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

echo "-- control"
check
mkdir "$tmp/control"
dpkg-deb -e "$deb" "$tmp/control"
scripts=$(ls "$tmp/control" | grep -Ev '^(control|md5sums)$' || true)
[ -z "$scripts" ] || fail "maintainer scripts or other control files: $scripts"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The Qt the programs were built against (the package ships Qt 5; a Qt 6
# build packs the same way), as LumeyeGUI names its libraries: Depends must
# name that version's packages and none of the other's.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/LumeyeGUI >"$tmp/LumeyeGUI"
qt=$(objdump -p "$tmp/LumeyeGUI" | sed -n 's/^ *NEEDED *libQt\([56]\)Core\.so.*/\1/p')
case "$qt" in
  5) qt_packages=(libqt5core5a libqt5gui5 libqt5widgets5); other_qt=libqt6 ;;
  6) qt_packages=(libqt6core6 libqt6gui6 libqt6widgets6); other_qt=libqt5 ;;
  *) qt_packages=(); fail "LumeyeGUI links neither Qt 5 nor Qt 6" ;;
esac
echo "Built against Qt ${qt:-?}"
for lib in libc6 libstdc++6 "${qt_packages[@]}"; do
  check
  [[ "$depends" == *"$lib "* ]] || fail "Depends lacks $lib"
done
check
[[ "$depends" != *"$other_qt"* ]] || fail "Depends names the other Qt version's packages ($other_qt*)"

echo "-- contents"
root=$tmp/root
dpkg-deb -x "$deb" "$root"
expected=(usr/share/applications/lumeyegui.desktop
          usr/share/icons/hicolor/scalable/apps/lumeyegui.svg
          usr/share/doc/lumeye/copyright usr/share/doc/lumeye/changelog.gz)
for size in 16 22 24 32 48 64 128 256; do
  expected+=(usr/share/icons/hicolor/${size}x${size}/apps/lumeyegui.png)
done
for program in "${programs[@]}"; do
  expected+=(usr/bin/$program usr/share/man/man1/$program.1.gz)
done
for file in "${expected[@]}"; do
  check
  [ -s "$root/$file" ] || fail "missing $file"
done
check
[ "$(ls "$root/usr/bin" | sort)" = "$(printf '%s\n' "${programs[@]}" | sort)" ] ||
  fail "usr/bin holds more or less than the programs: $(ls "$root/usr/bin" | tr '\n' ' ')"
check
desktop-file-validate "$root/usr/share/applications/lumeyegui.desktop" || fail "desktop entry not valid"
for program in "${programs[@]}"; do
  check
  page=$root/usr/share/man/man1/$program.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot show $page"
  [ -z "$warnings" ] || fail "man page of $program: $warnings"
done

echo "-- programs from the unpacked tree"
bin=$root/usr/bin
for program in "${programs[@]}"; do
  check
  missing=$(ldd "$bin/$program" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$program lacks libraries: $missing"
done
check
out=$("$bin/lumeye" --help) || fail "lumeye --help exits $?"
[[ "$out" == "Usage: lumeye "* ]] || fail "lumeye --help printed: $out"
check
status=0
"$bin/lumeye" frobnicate 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "lumeye with an unknown command exits $status, not 2"
check
out=$(QT_QPA_PLATFORM=offscreen "$bin/LumeyeGUI" --help 2>/dev/null) || fail "LumeyeGUI --help exits $?"
[[ "$out" == *"--help"* ]] || fail "LumeyeGUI --help printed: $out"

# padwatch: -p picks the port, -f opens the log, an unknown argument is
# skipped, and nothing is prompted for.  The keys w and 6 go to padsim, which
# echoes them; the space bar is sent once padwatch has printed the echo.
mkdir "$tmp/com" "$tmp/run"
"$bin/padsim" -d "$tmp/com" -p 3 >"$tmp/padsim.out" </dev/null &
padsim_pid=$!
check
if wait_for test -e "$tmp/com/COM3"; then
  keys() {
    printf 'w6'
    wait_for grep -q 'Received: 512' "$tmp/run/padwatch.out" || true
    printf ' '
  }
  (cd "$tmp/run" && keys | COM_PORT_DIR=$tmp/com timeout 60 "$bin/padwatch" --unknown -p 3 -f log.txt >padwatch.out) ||
    fail "padwatch exits $?"
  for line in $'1\tUP' $'512\tB-6' 'Received: 1' 'Received: 512' 'Good riddance'; do
    check
    grep -qF "$line" "$tmp/run/padwatch.out" || fail "padwatch did not print '$line'"
  done
  check
  grep -q 'COM:' "$tmp/run/padwatch.out" && fail "padwatch prompted despite its options"
  # The log opens with two line ends, then gets every word line shown.
  check
  [ "$(head -c 2 "$tmp/run/log.txt" | od -An -c | tr -d ' ')" = '\n\n' ] || fail "log file not opened by -f"
  for line in $'1\tUP' $'512\tB-6' 'Received: 1' 'Received: 512'; do
    check
    grep -qF "$line" "$tmp/run/log.txt" || fail "padwatch did not log '$line'"
  done
  check
  wait_for grep -q 'received word 512' "$tmp/padsim.out" || fail "padsim did not receive the words"
else
  fail "padsim did not create COM3"
fi
check
status=0
out=$(cd "$tmp/run" && COM_PORT_DIR=$tmp/com timeout 60 "$bin/padwatch" -p </dev/null) || status=$?
[[ "$out" == "Failed to open Serial!"* ]] || fail "padwatch -p without a port printed: $out"
check
[ "$status" -eq 1 ] || fail "padwatch -p without a port exits $status, not 1"

echo "package checks: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

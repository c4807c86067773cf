#!/usr/bin/env bash
# Runs a build's tests as an ordinary user, so that root's privileges
# cannot hide a fault (root, for one, opens a serial port that another
# program holds in exclusive mode).
#   test-as-user.sh BUILD_FOLDER [ctest options...]
# Run as root, it creates the user lumeye-test when missing, lets it reach
# the build folder and write ctest's own records there, and runs ctest
# through runuser.  Run as any other user, it simply runs ctest.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
if [ "$(id -u)" -ne 0 ]; then
  exec ctest --test-dir "$build" "$@"
fi

user=lumeye-test
if ! id -u "$user" >/dev/null 2>&1; then
  useradd --create-home --shell /usr/sbin/nologin "$user"
fi

# The user needs to pass through every folder above the build (search
# permission only), e.g. when the tree is checked out under /root.
dir=$build
while [ "$dir" != / ]; do
  dir=$(dirname "$dir")
  if ! runuser -u "$user" -- test -x "$dir"; then
    echo "test-as-user: letting $user pass through $dir"
    chmod o+x "$dir"
  fi
done

# ctest writes its logs under Testing/ and refreshes the lists of
# discovered tests beside each test program.
mkdir -p "$build/Testing"
chown -R "$user" "$build/Testing"
find "$build/tests" -name '*_tests.cmake' -exec chown "$user" {} + -exec chmod u+w {} +
find "$build/tests" -type d -exec chmod o+rx {} +

cd /tmp
runuser -u "$user" -- env HOME="$(getent passwd "$user" | cut -d: -f6)" ctest --test-dir "$build" "$@"

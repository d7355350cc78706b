#!/usr/bin/env bash
# The one test command: install what is missing, build the ci preset (Debug, -Werror,
# ASan + UBSan) and run every test inside a private D-Bus session with an unlocked
# GNOME Keyring, the offscreen Qt platform and throw-away HOME and XDG folders.
set -euo pipefail
cd "$(dirname "$0")"

scripts/bootstrap
cmake --preset ci >/dev/null
cmake --build --preset ci

sandbox=$(mktemp -d /tmp/nuvora-test.XXXXXX)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox"/{home,config,data,cache,state,runtime}
chmod 700 "$sandbox/runtime"

export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_DATA_HOME="$sandbox/data"
export XDG_CACHE_HOME="$sandbox/cache"
export XDG_STATE_HOME="$sandbox/state"
export XDG_RUNTIME_DIR="$sandbox/runtime"
export QT_QPA_PLATFORM=offscreen
export NUVORA_SOURCE_DIR="$PWD"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# Each test program writes what its cases did here; the count of cases that ran and
# the names of the failed ones follow ctest's summary.
results=build/ci/test-results
failed=build/ci/Testing/Temporary/LastTestsFailed.log
rm -rf "$results" "$failed"

jobs=$(nproc)
exec dbus-run-session -- bash -c '
  set -euo pipefail
  # The login keyring is created and unlocked with a throw-away password.
  eval "$(printf "nuvora-test\n" | gnome-keyring-daemon --unlock --components=secrets)"
  eval "$(gnome-keyring-daemon --start --components=secrets)"
  export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
  status=0
  ctest --test-dir build/ci --output-on-failure --parallel '"$jobs"' "$@" || status=$?
  scripts/gtest-summary '"$results $failed"'
  exit "$status"
' test.sh "$@"

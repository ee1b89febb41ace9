#!/bin/sh
# Runs a test program inside a private D-Bus session with its own unlocked gnome-keyring and
# its own HOME, so that no test reaches the keyring of the person running it.
# Usage: with-keyring.sh <test executable> [arguments...]
set -u
for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "with-keyring: $tool not installed; skipping" >&2
        exit 77
    fi
done

root=$(mktemp -d "${TMPDIR:-/tmp}/tev-keyring.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT INT TERM
mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/run"
chmod 700 "$root/run"
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
       XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/run"
export TEV_REAL_KEYRING_TESTS=1
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL

dbus-run-session -- sh -c '
    printf "%s" "tev-test-unlock" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
    "$@"
' with-keyring "$@"

#!/usr/bin/env bash
# Runs inside a private dbus-run-session: unlocks a keyring on that bus (an empty password,
# as a fresh desktop login does) and then runs the program, passing a termination request
# on. Its exit status is the program's. Writes the program's id to $E2E_PID_FILE.
set -uo pipefail

# The login keyring is made (or opened) with an empty password line and is the default one, so
# nothing asks the person to choose a password.
keyrings="${XDG_DATA_HOME:-$HOME/.local/share}/keyrings"
mkdir -p "$keyrings"
[ -e "$keyrings/default" ] || printf 'login' >"$keyrings/default"
printf '\n' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
if ! timeout 15 gdbus wait --session org.freedesktop.secrets; then
  echo "in-session: the keyring did not come up" >&2
  kill "$keyring" 2>/dev/null
  exit 70
fi

# The scenario reads the program's accessibility tree over this session's bus.
echo "$DBUS_SESSION_BUS_ADDRESS" >"$E2E_PID_FILE.bus"
"$@" &
program=$!
echo "$program" >"$E2E_PID_FILE"
trap 'kill -TERM "$program" 2>/dev/null' TERM INT
status=0
while true; do
  wait "$program"
  status=$?
  # A trapped signal ends the wait early; wait again until the program itself has ended.
  kill -0 "$program" 2>/dev/null || break
done
kill "$keyring" 2>/dev/null
wait "$keyring" 2>/dev/null
exit "$status"

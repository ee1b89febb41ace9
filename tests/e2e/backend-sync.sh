#!/usr/bin/env bash
# Two instances of the test-backend build (two homes) beside the loopback test backend. The
# build reaches the backend through its own build-time configuration alone (host and the
# CA it trusts beside the system's): the backend writes its fresh CA where that
# configuration points, and the program's network session must then complete a TLS
# exchange with it. Both instances run at once, each with its own store and keyring, and
# sign in to one account (through the test build's sign-in arguments: no screen signs in yet).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 _build_dir=$2 e2e_screenshot_tool=$3 _bundle=$4 program=$5 backend=$6 port=$7 ca_file=$8 bundle=$9
e2e_begin backend_sync "$artifacts"

mkdir -p "$(dirname "$ca_file")"
rm -f "$ca_file"
e2e_spawn "$e2e_work/logs/backend.log" "$backend" --port "$port" --data "$e2e_work/backend" --ca-out "$ca_file"
e2e_wait_for 20 grep -q '^listening on' "$e2e_work/logs/backend.log" \
  || e2e_fail "the test backend did not listen on port $port (taken by another program?)"
[ -s "$ca_file" ] || e2e_fail "the test backend wrote no CA certificate"

e2e_start_x
first=$(e2e_home first)
second=$(e2e_home second)
# Trust comes from the configured file alone: without the backend's CA in it the same
# exchange must be refused.
mv "$ca_file" "$ca_file.kept" && : >"$ca_file"
if e2e_run_in "$first" 30 untrusted-probe "$program" --probe-backend; then
  mv "$ca_file.kept" "$ca_file"
  e2e_fail "the test-backend build reached the backend without trusting its CA"
fi
mv "$ca_file.kept" "$ca_file"
e2e_run_in "$first" 30 probe "$program" --probe-backend || e2e_fail "the test-backend build cannot reach the backend"

# One account for both: the first creates it and signs in, the second signs in to it.
email=ada@example.com password="correct horse battery"
e2e_launch first "$first" "$program" --test-sign-up "$email" "$password"
first_session=$e2e_pid
e2e_painted first
e2e_wait_for 60 grep -q '^sign' "$e2e_work/logs/first.log" || e2e_fail "the first instance did not finish signing in"
grep -q '^signed in ' "$e2e_work/logs/first.log" || e2e_fail "the first instance: $(grep '^sign' "$e2e_work/logs/first.log")"
e2e_launch second "$second" "$program" --test-sign-in "$email" "$password"
second_session=$e2e_pid
e2e_wait_for 60 grep -q '^sign' "$e2e_work/logs/second.log" || e2e_fail "the second instance did not finish signing in"
grep -q '^signed in ' "$e2e_work/logs/second.log" || e2e_fail "the second instance: $(grep '^sign' "$e2e_work/logs/second.log")"
[ "$(grep '^signed in ' "$e2e_work/logs/first.log")" = "$(grep '^signed in ' "$e2e_work/logs/second.log")" ] \
  || e2e_fail "the two instances signed in to different accounts"
e2e_wait_for 30 bash -c '[ "$(xdotool search --onlyvisible --name "^Tev$" | wc -l)" -ge 2 ]' \
  || e2e_fail "the two instances do not both show a window"
e2e_shot both

e2e_todo "signing in through the sign-in screen instead of --test-sign-up/--test-sign-in (waits for the sign-in screen)"
e2e_todo "a to-do added on the first shows on the second within a few seconds through the push channel (waits for sync start-up and the Day plan list)"
e2e_todo "a note edited on both while the second is offline forks a conflicted copy and loses no words (waits for sync start-up and the notes view)"

for label in first second; do
  session=$first_session
  [ "$label" = second ] && session=$second_session
  e2e_quit_cleanly "$label" "$session"
done
for home in "$first" "$second"; do
  [ "$(e2e_sql "$home" "$bundle" 'PRAGMA integrity_check;')" = ok ] || e2e_fail "the store in $home fails its integrity check"
done
e2e_pass

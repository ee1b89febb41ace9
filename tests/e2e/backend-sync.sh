#!/usr/bin/env bash
# Two instances of the test-backend build (two homes) beside the loopback test backend. The
# build reaches the backend through its own build-time configuration alone (host and the
# CA it trusts beside the system's): the backend writes its fresh CA where that
# configuration points, and the program's network session must then complete a TLS
# exchange with it. Both instances run at once, each with its own store and keyring, and
# sign in to one account (through the test build's sign-in arguments: no screen signs in yet).
# A to-do added on one reaches the other through the push channel; a note changed on both
# while one is offline forks a conflicted copy and loses no words. Last, the first signs out
# while its pull waits on a server that never answers (a fault switched on in the running
# backend): the sign-out ends within seconds and the program then quits cleanly.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 _build_dir=$2 e2e_screenshot_tool=$3 _bundle=$4 program=$5 backend=$6 port=$7 ca_file=$8 bundle=$9
e2e_begin backend_sync "$artifacts"

mkdir -p "$(dirname "$ca_file")"
rm -f "$ca_file"
faults="$e2e_work/backend-faults"
: >"$faults"
e2e_spawn "$e2e_work/logs/backend.log" "$backend" --port "$port" --data "$e2e_work/backend" --ca-out "$ca_file" \
  --faults "$faults"
e2e_wait_for 20 grep -q '^listening on' "$e2e_work/logs/backend.log" \
  || e2e_fail "the test backend did not listen on port $port (taken by another program?)"
[ -s "$ca_file" ] || e2e_fail "the test backend wrote no CA certificate"

e2e_start_x
e2e_noon_zone
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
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

# One account for both: the first creates it and signs in, the second signs in to it. Each
# takes commands on a pipe of its own (the test build's control channel: there is no notes
# screen to drive yet).
email=ada@example.com password="correct horse battery"
e2e_launch first "$first" "$program" --test-control "$(e2e_control_pipe first)" --test-sign-up "$email" "$password"
first_session=$e2e_pid
e2e_painted first
e2e_wait_for 60 grep -q '^sign' "$e2e_work/logs/first.log" || e2e_fail "the first instance did not finish signing in"
grep -q '^signed in ' "$e2e_work/logs/first.log" || e2e_fail "the first instance: $(grep '^sign' "$e2e_work/logs/first.log")"
e2e_launch second "$second" "$program" --test-control "$(e2e_control_pipe second)" --test-sign-in "$email" "$password"
second_session=$e2e_pid
e2e_wait_for 60 grep -q '^sign' "$e2e_work/logs/second.log" || e2e_fail "the second instance did not finish signing in"
grep -q '^signed in ' "$e2e_work/logs/second.log" || e2e_fail "the second instance: $(grep '^sign' "$e2e_work/logs/second.log")"
[ "$(grep '^signed in ' "$e2e_work/logs/first.log")" = "$(grep '^signed in ' "$e2e_work/logs/second.log")" ] \
  || e2e_fail "the two instances signed in to different accounts"
e2e_wait_for 30 bash -c '[ "$(xdotool search --onlyvisible --name "^Tev$" | wc -l)" -ge 2 ]' \
  || e2e_fail "the two instances do not both show a window"
e2e_shot both

# listed <label> <todos|notes> <line>: the instance's latest list holds the line.
listed() { e2e_ask "$1" "$2" "end $2" | grep -qxF -- "$3"; }

# Both push channels must be open before the first change, so the second hears of it.
e2e_wait_for 30 bash -c '[ "$(grep -c " welcome$" "$0")" -ge 2 ]' "$e2e_work/logs/backend.log" \
  || e2e_fail "the two push channels did not both open"

# A to-do added on the first reaches the second through the push channel, well within the
# periodic fallback (300 s).
e2e_control first "add-todo Water the plants"
e2e_wait_for 10 e2e_answered first "added todo Water the plants" || e2e_fail "the first instance did not add the to-do"
start=$SECONDS
e2e_a11y_wait second '^[0-9]+ push button \| 1\. Water the plants \|' 8 >/dev/null \
  || e2e_fail "the to-do added on the first is not row 1 on the second after 8 s"
echo "the to-do showed on the second instance after $((SECONDS - start)) s"
listed second todos "todo Water the plants" || e2e_fail "the second's store does not hold the to-do"
e2e_shot todo-synced

# One note, synced to both; then the second goes offline (its sync and push channel stop),
# both change the note's words, and the second comes back: its words are forked into a
# conflicted copy, the first's stay in the note, and nothing typed is lost.
e2e_control first "note Trip|Pack the tent"
e2e_wait_for 10 e2e_answered first "saved note Trip" || e2e_fail "the first instance did not save the note"
e2e_wait_for 15 listed second notes "note Trip|Pack the tent" || e2e_fail "the note did not reach the second instance"
e2e_control second offline
e2e_wait_for 10 e2e_answered second offline || e2e_fail "the second instance did not go offline"
e2e_control second "note Trip|Pack the tent and the stove"
e2e_wait_for 10 e2e_answered second "saved note Trip" || e2e_fail "the second instance did not save its words"
e2e_control first "note Trip|Pack the tent and the maps"
e2e_wait_for 10 bash -c '[ "$(grep -c -xF "saved note Trip" "$0")" -ge 2 ]' "$e2e_work/logs/first.log" \
  || e2e_fail "the first instance did not save its words"
sleep 2 # the first's words reach the backend (debounced sync) before the second comes back
e2e_control second online
for label in first second; do
  e2e_wait_for 20 listed "$label" notes "note Trip (Conflicted copy)|Pack the tent and the stove" \
    || e2e_fail "$label: no conflicted copy holding the offline words"
  e2e_wait_for 10 listed "$label" notes "note Trip|Pack the tent and the maps" \
    || e2e_fail "$label: the note does not hold the words written while the other was offline"
done
e2e_shot note-conflict
e2e_todo "signing in through the sign-in screen instead of --test-sign-up/--test-sign-in (waits for the sign-in screen)"

e2e_quit_cleanly second "$second_session"

# The first's next pull meets a server that reads the request and never answers. Signing out
# then cancels that pull instead of waiting for its time-outs and retries.
echo "stall /sync/pull 100" >>"$faults"
e2e_wait_for 10 grep -qxF "fault stall /sync/pull 100" "$e2e_work/logs/backend.log" \
  || e2e_fail "the backend did not take the stall fault"
e2e_control first online
e2e_wait_for 15 grep -qxF "stalled /sync/pull" "$e2e_work/logs/backend.log" \
  || e2e_fail "the first instance did not start a pull against the stalled server"
start=$SECONDS
e2e_control first sign-out
e2e_wait_for 8 e2e_answered first "signed out" \
  || e2e_fail "signing out during a stuck pull did not end within 8 s"
echo "signing out during a stuck pull took $((SECONDS - start)) s"
echo clear >>"$faults"
e2e_quit_cleanly first "$first_session"
for home in "$first" "$second"; do
  [ "$(e2e_sql "$home" "$bundle" 'PRAGMA integrity_check;')" = ok ] || e2e_fail "the store in $home fails its integrity check"
done
e2e_pass

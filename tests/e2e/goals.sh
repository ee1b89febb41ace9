#!/usr/bin/env bash
# The Goals page as a person meets it. First a countdown made from nothing: the rail's "Goals",
# the head's "New countdown" (the Countdowns column comes to the front and the editor opens), a
# title typed and a day picked in the month three weeks ahead, Return; its page stands beside
# the list, "Complete countdown" completes it with an Undo notice, the History switch shows it
# with its completion day, and the store and a relaunch keep it all (History of countdowns).
# Then goals and countdowns written into the store, the rail's
# "Goals" item shows the goals column (the column in front by default) with its road and the
# open goal's card; a click opens the goal's pop-up card with its big figure, "Edit goal" opens
# the editor on the goal, Escape closes it and Close closes the card. Quit and relaunch show the
# same card; its completion act completes the goal, Ctrl+Z takes it back, and the store holds
# the goal completed today and the other rows untouched. What is on screen is read through the
# accessibility tree (AT-SPI).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin goals "$artifacts"
e2e_start_x 1600x1000
e2e_planner_session
home=$(e2e_home home)

# The objects of <label> in the selected state (a shown column's name, a chosen row).
selected() { DBUS_SESSION_BUS_ADDRESS=$(cat "$e2e_work/$1.pid.bus") timeout 20 /usr/bin/python3 "$e2e_here/a11y-selected.py"; }
# expect_selected <label> <fixed line part> <when>: waits up to 10 s for a selected object whose
# line holds the words, else fails naming <when>.
expect_selected() {
  local deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    selected "$1" 2>/dev/null | grep -qF -- "$2" && return 0
    sleep 0.3
  done
  e2e_fail "nothing selected reads [$2] ($3): [$(selected "$1" 2>/dev/null | tr '\n' ';')]"
}

# ---- "Concert tickets": a countdown made, completed and kept, by a person with the mouse.
concert_home=$(e2e_home concert)
e2e_launch_day tev "$concert_home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_a11y_click tev '^[0-9]+ push button \| Goals \|' || e2e_fail "the rail has no Goals item"
e2e_a11y_click tev '^[0-9]+ push button \| New countdown \|' || e2e_fail "the Goals head has no New countdown"
e2e_a11y_wait tev '^[0-9]+ heading \| When is it\? \|' >/dev/null || e2e_fail "New countdown did not open the editor"
expect_selected tev '| Countdowns |' "after New countdown"
xdotool type --delay 40 "Concert tickets"
# Three weeks ahead; the month's forward control first when that day is in the next month.
if [ "$(date -d '+20 days' +%m)" != "$(date +%m)" ]; then
  e2e_a11y_click tev '^[0-9]+ push button \| Next month \|' || e2e_fail "the editor's month has no Next month"
fi
concert_day=$(LC_ALL=C date -d '+20 days' +'%A, %B %-d')
e2e_a11y_click tev "^[0-9]+ push button \\| $concert_day(, [0-9]{4})? \\|" || e2e_fail "no day $concert_day in the month"
e2e_a11y_wait tev '^[0-9]+ push button \| Create countdown \|' >/dev/null || e2e_fail "the editor's foot is not Create countdown"
sleep 0.3
e2e_shot concert-editor
xdotool key Return
e2e_a11y_gone tev 'When is it\?' || e2e_fail "Return did not create the countdown"
e2e_a11y_wait tev '^[0-9]+ push button \| Concert tickets, 20 days, ' >/dev/null || e2e_fail "the new countdown's card is not listed"
# The window is wide: the countdown's own page stands beside the list.
e2e_a11y_wait tev '^[0-9]+ heading \| Concert tickets \|' >/dev/null || e2e_fail "no page of Concert tickets beside the list"
e2e_a11y_wait tev '^[0-9]+ push button \| Edit countdown \|' >/dev/null || e2e_fail "the page beside the list has no Edit countdown"
e2e_shot concert-created
e2e_a11y_click tev '^[0-9]+ push button \| Complete countdown \|' || e2e_fail "the page has no Complete countdown"
e2e_a11y_wait tev '^[0-9]+ push button \| Undo \|' >/dev/null || e2e_fail "completing gave no notice with Undo"
e2e_shot concert-completed
# The completed countdown leaves the list and its page beside it closes; the column head is
# clicked once it stands where it will stay.
e2e_a11y_gone tev '^[0-9]+ heading \| Concert tickets \|' || e2e_fail "the completed countdown's page stayed open"
# The History switch leads to "Past countdowns": the row is there, its tile showing today, the
# day it was completed.
e2e_a11y_click tev '^[0-9]+ push button \| Past countdowns \|' || e2e_fail "the column head has no Past countdowns switch"
expect_selected tev '| Past countdowns |' "in History"
completed_on=$(LC_ALL=C date +'%B %-d, %Y')
e2e_a11y_wait tev "^[0-9]+ push button \\| Mark Concert tickets not done \\| Completed $completed_on \\|" >/dev/null \
  || e2e_fail "History has no Concert tickets completed on $completed_on"
e2e_shot concert-history
xdotool key ctrl+q
e2e_wait_for 30 bash -c '! kill -0 "$0" 2>/dev/null' "$tev" || e2e_fail "Ctrl+Q did not quit"
wait "$tev" || e2e_fail "the program ended with $? after Ctrl+Q"
concert=$(e2e_sql "$concert_home" "$bundle" "SELECT kind || '|' || isCompleted || '|' || (completedAt >= $(e2e_day_seconds +0) AND completedAt < $(e2e_day_seconds +1)) || '|' || (eventDate = $(e2e_day_seconds +20)) || '|' || markedAsDeleted FROM CDGoal WHERE title = 'Concert tickets';")
[ "$concert" = "countdown|1|1|1|0" ] || e2e_fail "Concert tickets is stored as [$concert]"
# Relaunched, the window opens where it was left: the countdowns' History, the row still there.
e2e_launch tev "$concert_home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted concert-relaunched
expect_selected tev '| Past countdowns |' "after the relaunch"
e2e_a11y_wait tev '^[0-9]+ push button \| Concert tickets \|' >/dev/null || e2e_fail "Concert tickets is not in History after the relaunch"
e2e_shot concert-relaunched-history
e2e_quit_cleanly tev "$tev"

# ---- Goals and countdowns written into the store.
# A first launch makes the store. An install that came in straight onto the page meets the Day
# list's tip card; one that came in through the tour (a normal run) does not.
e2e_front_door "$home" "$bundle" page
e2e_launch_day tev "$home" "$build_dir/TevMac"
e2e_a11y_wait tev '^[0-9]+ push button \| Dismiss tip \|' >/dev/null || e2e_fail "the Day list shows no tip card"
e2e_shot day-tip
e2e_quit_cleanly tev "$e2e_pid"
e2e_front_door "$home" "$bundle" tour

# An open goal 12 days ahead, an open countdown 40 days ahead and a goal completed a week ago.
now=$(( $(date +%s) - 978307200 ))
run=$(e2e_day_seconds +12) concert=$(e2e_day_seconds +40)
done_day=$(e2e_day_seconds -9) done_at=$(e2e_day_seconds -7)
created=$(e2e_day_seconds -3)
e2e_sql_write "$home" "$bundle" "
  INSERT INTO CDGoal (id, title, kind, eventDate, createdAt, lastModified, isCompleted, completedAt)
  VALUES (X'1A2B3C4D00014000800000000000A001', 'Run 10k', 'goal', $run, $created, $now, 0, NULL),
         (X'1A2B3C4D00024000800000000000A002', 'Concert', 'countdown', $concert, $created, $now, 0, NULL),
         (X'1A2B3C4D00034000800000000000A003', 'Paint the fence', 'goal', $done_day, $created, $now, 1, $done_at);"
before=$(e2e_sql "$home" "$bundle" "SELECT hex(id) || '|' || title || '|' || lastModified || '|' || isCompleted || '|' || markedAsDeleted FROM CDGoal ORDER BY title;")

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_a11y_gone tev 'Dismiss tip' 1 || e2e_fail "the Day list shows its tip card after the tour"
# Too narrow for the goal's page beside the list: a click opens the goal's card.
e2e_narrow_window

# The rail's "Goals" shows the goals column: its road says one goal lies ahead, and the card of
# the open goal stands under it (the countdown and the completed goal do not).
e2e_a11y_click tev '^[0-9]+ push button \| Goals \|' || e2e_fail "the rail has no Goals item"
e2e_a11y_wait tev '^[0-9]+ slider \| 1 goal ahead \|' >/dev/null || e2e_fail "the goals road is not shown"
e2e_a11y_wait tev '^[0-9]+ push button \| Run 10k, 12 days, ' >/dev/null || e2e_fail "the card of Run 10k is not shown"
e2e_a11y_gone tev '\| Concert, ' 2 || e2e_fail "the countdown shows in the goals column"
e2e_a11y_gone tev '\| Paint the fence, ' 2 || e2e_fail "the completed goal shows in the list"
e2e_shot goals-column

open_card() {
  e2e_a11y_click tev '^[0-9]+ push button \| Run 10k, 12 days, ' || e2e_fail "no card of Run 10k ($1)"
  e2e_a11y_wait tev '\| 12 days left \| 12 days to go, ' >/dev/null || e2e_fail "the card's figure is not 12 days to go ($1)"
  e2e_a11y_wait tev '^[0-9]+ push button \| Complete goal \|' >/dev/null || e2e_fail "the card has no completion act ($1)"
}

# A click opens the pop-up card: the big figure 12 with "days to go".
open_card "first click"
e2e_shot card

# "Edit goal" closes the card and opens the editor on the goal: its day question, and the foot
# of an unchanged goal (the title field holds the stored title).
e2e_a11y_click tev '^[0-9]+ push button \| Edit goal \|' || e2e_fail "the card has no Edit goal"
e2e_a11y_wait tev '\| When will you do it\? \|' >/dev/null || e2e_fail "the editor did not open"
e2e_a11y_wait tev '^[0-9]+ push button \| Delete goal \|' >/dev/null || e2e_fail "the editor's foot is not the unchanged one"
e2e_shot editor
xdotool key Escape
e2e_a11y_gone tev 'When will you do it' || e2e_fail "Escape did not close the editor"

# The card again; Close closes it.
open_card "second click"
e2e_a11y_click tev '^[0-9]+ push button \| Close \|' || e2e_fail "the card has no Close"
e2e_a11y_gone tev '\| 12 days left \|' || e2e_fail "Close did not close the card"
e2e_shot closed

# Quit and relaunch: the program comes back on the Goals page, with the same card.
e2e_quit_cleanly tev "$tev"
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_narrow_window
e2e_a11y_wait tev '^[0-9]+ slider \| 1 goal ahead \|' >/dev/null || e2e_fail "the relaunch is not on the Goals page"
open_card "after the relaunch"
e2e_shot relaunched-card

# The card's completion act completes the goal: the card closes, the goal's card lingers a
# moment and leaves the list; Ctrl+Z brings it back, and completing it again keeps it done.
e2e_a11y_click tev '^[0-9]+ push button \| Complete goal \|' || e2e_fail "the card has no Complete goal"
e2e_a11y_gone tev '\| Run 10k, ' || e2e_fail "the completed goal stayed in the list"
e2e_shot completed
xdotool key ctrl+z
e2e_a11y_wait tev '^[0-9]+ push button \| Run 10k, 12 days, ' >/dev/null || e2e_fail "Undo did not bring the goal back"
open_card "after the undo"
e2e_a11y_click tev '^[0-9]+ push button \| Complete goal \|' || e2e_fail "the card has no Complete goal (again)"
e2e_a11y_gone tev '\| Run 10k, ' || e2e_fail "the goal completed again stayed in the list"
e2e_quit_cleanly tev "$tev"

# Only the completed goal changed: the countdown and the goal completed a week ago are as
# written, and "Run 10k" is completed on the open day (yesterday before the late-checkout hour).
untouched() { e2e_sql "$home" "$bundle" "SELECT hex(id) || '|' || title || '|' || lastModified || '|' || isCompleted || '|' || markedAsDeleted FROM CDGoal WHERE title <> 'Run 10k' ORDER BY title;"; }
[ "$(untouched)" = "$(printf '%s\n' "$before" | grep -v '|Run 10k|')" ] || e2e_fail "other goal rows changed: [$(untouched)]"
today=$(e2e_day_seconds +0)
run_row=$(e2e_sql "$home" "$bundle" "SELECT isCompleted || '|' || (completedAt >= $today - 86400 AND completedAt < $today + 86400) || '|' || markedAsDeleted FROM CDGoal WHERE title = 'Run 10k';")
[ "$run_row" = "1|1|0" ] || e2e_fail "Run 10k is stored as [$run_row]"

# The list by keyboard. "Run 10k" open again, the concert past, and a goal dated three days ago.
gate_day=$(e2e_day_seconds -3)
e2e_sql_write "$home" "$bundle" "
  UPDATE CDGoal SET isCompleted = 0, completedAt = NULL WHERE title = 'Run 10k';
  UPDATE CDGoal SET isCompleted = 1, completedAt = $created WHERE title = 'Concert';
  INSERT INTO CDGoal (id, title, kind, eventDate, createdAt, lastModified, isCompleted, completedAt)
  VALUES (X'1A2B3C4D00044000800000000000A004', 'Fix the gate', 'goal', $gate_day, $created, $now, 0, NULL);"
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted keys
e2e_narrow_window
# A click opens the card and Escape closes it: the keyboard is back on the list.
open_card "the keyboard run"
xdotool key Escape
e2e_a11y_gone tev '\| 12 days left \|' || e2e_fail "Escape did not close the card"
e2e_expect_focus tev '\| Goals \|' "after the card closed"
# Right shows the countdowns; Ctrl+N opens the editor for a new countdown.
xdotool key Right
e2e_expect_focus tev '\| Countdowns \|' "after Right"
xdotool key ctrl+n
e2e_a11y_wait tev '\| When is it\? \|' >/dev/null || e2e_fail "Ctrl+N did not open the countdown editor"
xdotool type --delay 60 Trip
xdotool key Return
e2e_a11y_wait tev '^[0-9]+ push button \| Trip, Today' >/dev/null || e2e_fail "the new countdown's card is not listed"
e2e_expect_focus tev '\| Countdowns \|' "after the editor closed"
e2e_shot keys-trip
# Space completes it and the notice offers Undo; Ctrl+Z reopens it (the selection stepped off the
# row when its linger ended: Down takes it again); Space completes it again and after its linger
# it leaves the list.
xdotool key space
e2e_a11y_wait tev '^[0-9]+ push button \| Undo \|' >/dev/null || e2e_fail "no completion notice with Undo"
e2e_shot keys-notice
xdotool key ctrl+z
e2e_a11y_wait tev '^[0-9]+ push button \| Trip, Today' >/dev/null || e2e_fail "Ctrl+Z did not bring Trip back"
xdotool key Down space
e2e_a11y_gone tev '\| Trip, ' || e2e_fail "the completed countdown stayed in the list"
# Left, then typing selects "Fix the gate"; Space asks on which day it was done; Return completes
# it on its own day.
xdotool key Left
e2e_expect_focus tev '\| Goals \|' "after Left"
xdotool type --delay 60 fix
sleep 1.3
xdotool key space
# The question is a pop-up (assistive technology does not list pop-ups): the grab shows it, and
# until it is answered the goal stays listed.
sleep 1
e2e_shot keys-when
e2e_a11y_wait tev '^[0-9]+ push button \| Fix the gate, ' >/dev/null || e2e_fail "Fix the gate left before its day was answered"
xdotool key Return
e2e_a11y_gone tev '\| Fix the gate, ' || e2e_fail "Fix the gate stayed in the list"
e2e_quit_cleanly tev "$tev"
trip=$(e2e_sql "$home" "$bundle" "SELECT kind || '|' || isCompleted || '|' || (completedAt >= $today - 86400 AND completedAt < $today + 86400) FROM CDGoal WHERE title = 'Trip' AND markedAsDeleted = 0;")
[ "$trip" = "countdown|1|1" ] || e2e_fail "Trip is stored as [$trip]"
gate=$(e2e_sql "$home" "$bundle" "SELECT isCompleted || '|' || (completedAt = $gate_day) FROM CDGoal WHERE title = 'Fix the gate';")
[ "$gate" = "1|1" ] || e2e_fail "Fix the gate is stored as [$gate]"
# Relaunch: no open countdown, and the goals column lists "Run 10k" alone.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted keys-relaunched
e2e_narrow_window
e2e_a11y_wait tev '^[0-9]+ push button \| Run 10k, 12 days, ' >/dev/null || e2e_fail "Run 10k is not listed after the relaunch"
e2e_a11y_gone tev '\| Fix the gate, ' 2 || e2e_fail "Fix the gate is listed after the relaunch"
e2e_a11y_click tev '^[0-9]+ push button \| Run 10k, 12 days, ' || e2e_fail "no card of Run 10k after the relaunch"
xdotool key Escape
e2e_a11y_gone tev '\| 12 days left \|' || e2e_fail "Escape did not close the card after the relaunch"
xdotool key Right
# No tip card after the tour: its words stand under the empty column's question.
e2e_a11y_wait tev '\| What are you excited for\?, Trips, birthdays, ' >/dev/null || e2e_fail "the countdowns column is not empty"
e2e_shot keys-empty-countdowns
# A wide window: the chosen goal's page stands beside the list; the column head's History switch
# shows the completed goals.
window=$(e2e_window Tev) || e2e_fail "no window to widen"
xdotool windowsize "$window" 1500 900
xdotool key Left
e2e_a11y_wait tev '^[0-9]+ push button \| Edit goal \|' >/dev/null || e2e_fail "no goal page beside the list"
e2e_a11y_wait tev '^[0-9]+ push button \| Complete goal \|' >/dev/null || e2e_fail "the page beside the list has no Complete goal"
e2e_shot wide-page
e2e_a11y_click tev '^[0-9]+ push button \| Completed goals \|' || e2e_fail "the column head has no History switch"
e2e_a11y_wait tev '\| Fix the gate \|' >/dev/null || e2e_fail "History does not list Fix the gate"
e2e_shot wide-history
e2e_quit_cleanly tev "$tev"
e2e_pass

#!/usr/bin/env bash
# The Habits page as a person meets it: the rail's "Habits" shows an empty list; Ctrl+N opens
# the quit-habit editor, a name and Return start the habit, whose card reads 0 days; a click
# opens its pop-up, where "Add why you’re quitting" hands over to the writing card and back,
# and "Start over" to the start-over card (Return, words, Ctrl+Return) and back with the two
# tries. Quit, the store holds the reason and one slip with its words; a relaunch shows the
# same card and tries. With an old habit "Piano" written into the store: the card archived
# from its menu, brought back by Ctrl+Z and archived again; the Archived tab lists it with
# today's date over the old habits, and Piano's page puts it on the Calendar. Beside the list the
# keyboard alone edits the habit (Return, Escape back to the list), and the page's start over
# is taken back by its "Undo start over". The archived habit deleted after the question comes
# back with Ctrl+Z. A relaunch shows the Archived tab at three window sizes, and quitting with
# the editor holding words asks first. What is on screen is read through the accessibility
# tree (AT-SPI).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4 portal=$5
e2e_begin habits "$artifacts"
e2e_start_x 1920x1080
e2e_planner_session
e2e_noon_zone
home=$(e2e_home home)

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
# Too narrow for the habit's page beside the list: a click opens the habit's pop-up.
e2e_narrow_window

# The rail's "Habits" shows the empty Habits tab.
e2e_a11y_click tev '^[0-9]+ push button \| Habits \|' || e2e_fail "the rail has no Habits item"
# No tip card for an install that came in through the tour: its words stand under the question.
e2e_a11y_wait tev '\| What do you want to quit\?, Each habit you.re quitting counts the days' >/dev/null \
  || e2e_fail "the empty Habits tab is not shown with the tip's words"
e2e_shot empty

# Ctrl+N opens the editor; a name and Return start the habit.
xdotool key ctrl+n
e2e_a11y_wait tev '\| What are you quitting\? \|' >/dev/null || e2e_fail "Ctrl+N did not open the editor"
e2e_shot editor
xdotool type --delay 20 "Late-night snacks"
xdotool key Return
e2e_a11y_gone tev '\| What are you quitting\? \|' || e2e_fail "Return did not start the habit"
card='^[0-9]+ push button \| Late-night snacks, 0 days'
e2e_a11y_wait tev "$card" >/dev/null || e2e_fail "no card of Late-night snacks reading 0 days"
e2e_shot card

# A click opens the pop-up; "Add why you’re quitting" hands over to the writing card.
e2e_a11y_click tev "$card" || e2e_fail "the card cannot be clicked"
e2e_a11y_click tev '^[0-9]+ push button \| Add why you’re quitting \|' || e2e_fail "the pop-up has no Add why you’re quitting"
e2e_a11y_wait tev '\| Why are you quitting\? \|' >/dev/null || e2e_fail "the writing card did not open"
sleep 0.5
xdotool type --delay 20 "Sleep better"
xdotool key ctrl+Return
e2e_a11y_wait tev '\| Sleep better \|' >/dev/null || e2e_fail "the pop-up did not come back with the reason"
e2e_shot reason

# "Start over" closes the pop-up and opens the start-over card: Return ("Just now", Next),
# the words, Ctrl+Return; the pop-up comes back with the two tries.
e2e_a11y_click tev '^[0-9]+ push button \| Start over \|' || e2e_fail "the pop-up has no Start over"
e2e_a11y_wait tev '\| Start over\? \|' >/dev/null || e2e_fail "the start-over card did not open"
sleep 0.5
xdotool key Return
e2e_a11y_wait tev '\| What will help next time\? \|' >/dev/null || e2e_fail "Return did not go on to the words"
sleep 0.5
xdotool type --delay 20 "Eat dinner earlier"
xdotool key ctrl+Return
tries() {
  e2e_a11y_wait tev '\| Try 2 · 0 days so far' >/dev/null || e2e_fail "no current try 2 ($1)"
  e2e_a11y_wait tev '\| Try 1 · 0 days.Eat dinner earlier' >/dev/null || e2e_fail "no try 1 with its words ($1)"
}
tries "after the start over"
e2e_shot tries
xdotool key Escape
e2e_a11y_gone tev '\| Try 2 · 0 days so far' || e2e_fail "Escape did not close the pop-up"
e2e_quit_cleanly tev "$tev"

# The store holds the habit, its reason and one slip with its words.
row=$(e2e_sql "$home" "$bundle" "SELECT title || '|' || isArchived || '|' || markedAsDeleted FROM CDHabit;")
[ "$row" = "Late-night snacks|0|0" ] || e2e_fail "the habit is stored as [$row]"
quit=$(e2e_sql "$home" "$bundle" "SELECT CAST(quitJSON AS TEXT) FROM CDHabit WHERE title = 'Late-night snacks';")
grep -q 'Sleep better' <<<"$quit" || e2e_fail "the reason is not stored: [$quit]"
[ "$(grep -o 'Eat dinner earlier' <<<"$quit" | wc -l)" = 1 ] || e2e_fail "the slip's words are not stored once: [$quit]"

# A relaunch lists the card, and its pop-up shows the same tries.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_narrow_window
e2e_a11y_click tev '^[0-9]+ push button \| Habits \|' || e2e_fail "the rail has no Habits item after the relaunch"
e2e_a11y_click tev "$card" || e2e_fail "the card is not listed after the relaunch"
tries "after the relaunch"
e2e_shot relaunched
xdotool key Escape
e2e_a11y_gone tev '\| Try 2 · 0 days so far' || e2e_fail "Escape did not close the pop-up after the relaunch"
e2e_quit_cleanly tev "$tev"

# An old habit "Piano", every day, checked in on the three days before today.
now=$(( $(date +%s) - 978307200 ))
created=$(e2e_day_seconds -20)
e2e_sql_write "$home" "$bundle" "
  INSERT INTO CDHabit (id, title, createdAt, lastModified, isArchived, sortOrder, markedAsDeleted, needsSync, serverVersion)
  VALUES (X'5A1A4E0000014000800000000000B001', 'Piano', $created, $now, 0, 5, 0, 0, 0);
  INSERT INTO CDHabitCompletion (id, habitId, date, createdAt, needsSync, markedAsDeleted)
  VALUES (X'5A1A4E0000024000800000000000C001', X'5A1A4E0000014000800000000000B001', $(e2e_day_seconds -1), $now, 0, 0),
         (X'5A1A4E0000034000800000000000C002', X'5A1A4E0000014000800000000000B001', $(e2e_day_seconds -2), $now, 0, 0),
         (X'5A1A4E0000044000800000000000C003', X'5A1A4E0000014000800000000000B001', $(e2e_day_seconds -3), $now, 0, 0);"
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted with-piano
e2e_a11y_click tev '^[0-9]+ push button \| Habits \|' || e2e_fail "the rail has no Habits item (Piano)"
e2e_a11y_wait tev "$card" >/dev/null || e2e_fail "no card of Late-night snacks (Piano)"
e2e_a11y_wait tev '\| See your old habits \|' >/dev/null || e2e_fail "the old-habits card is not shown"
# The window is wide: the habit's page stands beside the list, with its tries, no click needed.
tries "beside the list"
e2e_a11y_wait tev '^[0-9]+ push button \| Start over \|' >/dev/null || e2e_fail "the habit's page is not beside the list"
e2e_shot beside

# The keyboard alone: the list holds it after the rail's click; beside the list Return edits the
# habit, Escape closes the editor and gives the keyboard back to the list.
e2e_expect_focus tev '^[0-9]+ panel \| Your habits \|' "the list after the rail's Habits"
xdotool key Return
e2e_a11y_wait tev '\| What are you quitting\? \|' >/dev/null || e2e_fail "Return beside the list did not open the editor"
e2e_shot keyboard-editor
xdotool key Escape
e2e_a11y_gone tev '\| What are you quitting\? \|' || e2e_fail "Escape did not close the editor"
e2e_expect_focus tev '^[0-9]+ panel \| Your habits \|' "the list after the editor"

# Its page's "Start over": Return, Ctrl+Return records a slip and offers "Undo start over", whose
# click leaves one try fewer.
e2e_a11y_click tev '^[0-9]+ push button \| Start over \|' || e2e_fail "no Start over beside the list"
e2e_a11y_wait tev '\| Start over\? \|' >/dev/null || e2e_fail "the start-over card did not open from the page"
sleep 0.5
xdotool key Return
e2e_a11y_wait tev '\| What will help next time\? \|' >/dev/null || e2e_fail "Return did not go on to the words (page)"
sleep 0.5
xdotool key ctrl+Return
e2e_a11y_wait tev '\| Try 3 · 0 days so far' >/dev/null || e2e_fail "the start over from the page recorded no third try"
e2e_a11y_click tev '^[0-9]+ push button \| Undo start over \|' || e2e_fail "no Undo start over on the page"
e2e_a11y_gone tev '\| Try 3 · 0 days so far' || e2e_fail "Undo start over left the third try"
tries "after Undo start over"
e2e_shot undo-start-over

# A right-click on the card, "Archive": the card leaves; Ctrl+Z brings it back; Archive again.
archive_card() {
  local line x y w h
  line=$(e2e_a11y_wait tev "$card" | head -n1) || e2e_fail "no card to archive ($1)"
  IFS=, read -r x y w h <<<"${line##*| }"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 3
  sleep 0.8
  xdotool key Down Down Return
  e2e_a11y_gone tev "$card" || e2e_fail "Archive did not take the card away ($1)"
}
archive_card first
xdotool key ctrl+z
e2e_a11y_wait tev "$card" >/dev/null || e2e_fail "Ctrl+Z did not bring the card back"
archive_card again
e2e_shot archived

# The Archived tab: the habit with today's date, then "Your old habits" and "Piano", whose
# page (beside the list) shows its two figures (their numbers are checked in the unit tests: the tree reader
# prints no values); "Add to Calendar" becomes "On your Calendar".
e2e_a11y_click tev '\| Archived \|' || e2e_fail "no Archived tab"
today_caption=$(LC_ALL=C date +'%b %-d')
e2e_a11y_wait tev "Late-night snacks" >/dev/null || e2e_fail "the Archived tab does not list the habit"
e2e_a11y_wait tev "$today_caption" >/dev/null || e2e_fail "the archived habit does not show today's date"
e2e_a11y_wait tev '\| Your old habits \|' >/dev/null || e2e_fail "no caption of the old habits"
e2e_a11y_click tev '\| Piano' || e2e_fail "Piano is not listed"
e2e_a11y_wait tev '^[0-9]+ label \| Best.streak \|' >/dev/null || e2e_fail "Piano's page has no best streak"
e2e_a11y_wait tev '^[0-9]+ label \| All.time \|' >/dev/null || e2e_fail "Piano's page has no all-time count"
e2e_shot piano
e2e_a11y_click tev '^[0-9]+ push button \| Add to Calendar \|' || e2e_fail "no Add to Calendar"
e2e_a11y_wait tev '\| On your Calendar \|' >/dev/null || e2e_fail "Add to Calendar did not become On your Calendar"
e2e_shot on-calendar

# A right-click on the archived habit, "Delete…", "Delete" in the question: the row leaves; Ctrl+Z
# brings it back. (Without a window manager nothing gives the window the keyboard back after
# the question: the scenario does.)
archived_row='^[0-9]+ list item \| Late-night snacks \|'
e2e_a11y_click tev "$archived_row" 15 3 || e2e_fail "no archived row to right-click"
sleep 0.8
xdotool key Down Down Down Return
e2e_a11y_wait tev '\| Delete this habit\? \|' >/dev/null || e2e_fail "Delete… did not ask"
e2e_shot delete-asks
e2e_a11y_click tev '^[0-9]+ push button \| Delete \|' || e2e_fail "the question has no Delete"
e2e_a11y_gone tev "$archived_row" || e2e_fail "Delete did not take the archived row away"
xdotool windowfocus --sync "$(e2e_window '^Tev$')"
xdotool key ctrl+z
e2e_a11y_wait tev "$archived_row" >/dev/null || e2e_fail "Ctrl+Z did not bring the deleted habit back"
e2e_quit_cleanly tev "$tev"

snacks=$(e2e_sql "$home" "$bundle" "SELECT isArchived || '|' || markedAsDeleted || '|' || (archivedAt >= $(e2e_day_seconds +0)) FROM CDHabit WHERE title = 'Late-night snacks';")
[ "$snacks" = "1|0|1" ] || e2e_fail "Late-night snacks is stored as [$snacks]"
series=$(e2e_sql "$home" "$bundle" "SELECT count(*) FROM CDTodo t JOIN CDHabit h ON t.repeatSeries = h.calendarSeries WHERE h.title = 'Piano';")
[ "${series:-0}" -ge 1 ] || e2e_fail "Piano has no to-do of its calendar series"
slips=$(e2e_sql "$home" "$bundle" "SELECT CAST(quitJSON AS TEXT) FROM CDHabit WHERE title = 'Late-night snacks';")
[ "$(grep -o 'Eat dinner earlier' <<<"$slips" | wc -l)" = 1 ] || e2e_fail "the undone start over left words: [$slips]"

# A relaunch: the Archived tab the same, at three window sizes and dark and light again; quitting with the editor open
# and words typed asks, and "Quit Anyway" quits.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted last
window=$(e2e_window '^Tev$') || e2e_fail "no main window (last)"
xdotool windowmove "$window" 0 0
e2e_a11y_click tev '^[0-9]+ push button \| Habits \|' || e2e_fail "the rail has no Habits item (last)"
e2e_a11y_click tev '\| Archived \|' || e2e_fail "no Archived tab (last)"
for size in 1920x1080 1366x768 900x600; do
  xdotool windowsize "$window" "${size%x*}" "${size#*x}"
  e2e_a11y_wait tev "$archived_row" >/dev/null || e2e_fail "the Archived tab lost the habit at $size"
  e2e_a11y_wait tev '\| Piano' >/dev/null || e2e_fail "the Archived tab lost Piano at $size"
  xdotool mousemove 5 5
  sleep 0.5
  e2e_shot "archived-$size"
done
# The desktop turns dark while the page shows (the portal stand-in comes up dark), then light.
window_grey() {
  xdotool mousemove 5 5
  sleep 0.3
  e2e_shot "$1"
  convert "$e2e_work/shots/$1.png" -crop 900x600+0+0 +repage -colorspace Gray -format '%[fx:mean]' info:
}
e2e_dark_portal tev "$portal"
grey=$(window_grey archived-dark)
awk -v g="$grey" 'BEGIN { exit !(g < 0.4) }' || e2e_fail "the Archived tab did not turn dark (grey $grey)"
echo 2 >&7
sleep 1.5
grey=$(window_grey archived-light)
awk -v g="$grey" 'BEGIN { exit !(g > 0.6) }' || e2e_fail "the Archived tab did not turn light again (grey $grey)"
e2e_a11y_click tev '^[0-9]+ radio button \| Habits \|' || e2e_fail "no Habits tab (last)"
xdotool key ctrl+n
e2e_a11y_wait tev '\| What are you quitting\? \|' >/dev/null || e2e_fail "Ctrl+N did not open the editor (last)"
xdotool type --delay 20 "Unsaved"
xdotool key ctrl+q
e2e_a11y_click tev '^[0-9]+ push button \| Quit Anyway \|' || e2e_fail "quitting with typed words did not ask"
e2e_wait_for 10 bash -c '! kill -0 "$0" 2>/dev/null' "$tev" || e2e_fail "Quit Anyway did not quit"
status=0
wait "$tev" || status=$?
[ "$status" -eq 0 ] || e2e_fail "Quit Anyway ended with $status"
[ "$(e2e_sql "$home" "$bundle" "SELECT count(*) FROM CDHabit WHERE title = 'Unsaved';")" = 0 ] || e2e_fail "the unsaved habit was stored"
e2e_pass

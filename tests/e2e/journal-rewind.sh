#!/usr/bin/env bash
# The Journal's Rewind across a night. In a zone where it is two in the morning the open day is
# still yesterday: tonight's answers are written there. Relaunched in a zone where it is the
# morning of the same date, those answers are yesterday's: the figures count them, "Previous
# day" shows their record, the search "Search entries" finds one of them by a word, Down and
# Return go to its day and close the search, and an answer deleted from the record comes back
# with Ctrl+Z, goes with Ctrl+Shift+Z and comes back again. The store holds both rows live,
# and a last relaunch shows them again.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/journal-steps.sh"
artifacts=$1 _build_dir=$2 e2e_screenshot_tool=$3 _bundle=$4 program=$5 bundle=$6 portal=$7
e2e_begin journal-rewind "$artifacts"
e2e_zone_pair
e2e_start_x 1920x1080
e2e_planner_session
home=$(e2e_home home)

hardest='Question 1, What was the hardest part of your day\?'
best='Question 2, What was the best part of your day\?'

# ---- The night: the open day is the day before.
export TZ=$e2e_zone_night
night_day=$(date -d "$(date +%F) -1 days" +"%A, %B %-d")
night_start=$(e2e_day_seconds -1)
e2e_launch_day tev "$home" "$program" --test-control "$(e2e_control_pipe tev)"
tev=$e2e_pid
journal_open
e2e_a11y_wait tev "\\| $night_day \\|" >/dev/null || e2e_fail "the head does not read the day before, $night_day"
e2e_a11y_wait tev '\| Your day stays open to write until 5 ?([AaPp]\.? ?[Mm]\.?)?\. \|' >/dev/null \
  || e2e_fail "the head does not say until when the day stays open"
e2e_shot night
e2e_expect_focus tev '\| Questions \|' "the list holds the keyboard on arrival"
xdotool key Return
e2e_a11y_wait tev '^[0-9]+ heading \| What was the hardest part of your day\? \|' >/dev/null || e2e_fail "Return did not open the card"
xdotool type --delay 40 "Missed the late train"
xdotool key ctrl+Return
e2e_a11y_wait tev '^[0-9]+ heading \| What was the best part of your day\? \|' >/dev/null || e2e_fail "Ctrl+Return did not turn the card"
xdotool type --delay 40 "Dinner with Ana"
xdotool key ctrl+Return
e2e_a11y_gone tev '^[0-9]+ heading \| What was the best part of your day\? \|' || e2e_fail "the second Ctrl+Return did not turn the card"
xdotool key Escape
e2e_a11y_wait tev '\| 2 of 5 done \|' >/dev/null || e2e_fail "the list does not read 2 of 5 done"
e2e_quit_cleanly tev "$tev"
got=$(e2e_sql "$home" "$bundle" "SELECT promptKind || '|' || plainText || '|' || (completedAt IS NOT NULL) || '|' || (date = $night_start) FROM CDJournalEntry WHERE markedAsDeleted = 0 ORDER BY promptKind;")
want=$'best|Dinner with Ana|1|1\nhardest|Missed the late train|1|1'
[ "$got" = "$want" ] || e2e_fail "the night's store holds [$got], not [$want]"

# ---- The morning of the same date: those answers are yesterday's.
export TZ=$e2e_zone_morning
today_line=$(date +"%A, %B %-d")
yesterday_short=$(date -d "$(date +%F) -1 days" +"%a, %b %-d")
e2e_launch tev "$home" "$program" --test-control "$e2e_work/tev.control"
tev=$e2e_pid
e2e_painted morning
journal_open " in the morning"
e2e_a11y_wait tev "\\| $today_line \\|" >/dev/null || e2e_fail "the head does not read today's date, $today_line"
journal_expect_figures 2 1
e2e_shot morning
e2e_a11y_click tev '^[0-9]+ push button \| Previous day \|' || e2e_fail "the head has no Previous day"
e2e_a11y_wait tev '\| Yesterday \|' >/dev/null || e2e_fail "the head does not read Yesterday"
e2e_a11y_wait tev "^[0-9]+ heading \\| $hardest \\|" >/dev/null || e2e_fail "the record shows no hardest part"
e2e_a11y_wait tev "^[0-9]+ heading \\| $best \\|" >/dev/null || e2e_fail "the record shows no best part"
e2e_a11y_wait tev '\| Missed the late train \|' >/dev/null || e2e_fail "the record lost the hardest part's words"
e2e_a11y_wait tev '\| Dinner with Ana \|' >/dev/null || e2e_fail "the record lost the best part's words"
e2e_a11y_wait tev '\| Go to Today \|' >/dev/null || e2e_fail "no Go to Today on yesterday"
e2e_shot record

# The rail's "Journal" pressed again on the page goes back to tonight, and so does its key.
journal_open " when pressed again on yesterday"
e2e_a11y_wait tev "\\| $today_line \\|" >/dev/null || e2e_fail "the second press did not bring back today's date"
e2e_a11y_gone tev '\| Go to Today \|' || e2e_fail "Go to Today stays on tonight"
e2e_shot reselected
e2e_a11y_click tev '^[0-9]+ push button \| Previous day \|' || e2e_fail "the head has no Previous day after the reselect"
e2e_a11y_wait tev '\| Yesterday \|' >/dev/null || e2e_fail "the head does not read Yesterday again"
xdotool key ctrl+5
e2e_a11y_wait tev "\\| $today_line \\|" >/dev/null || e2e_fail "Ctrl+5 did not bring back today's date"
e2e_a11y_gone tev '\| Yesterday \|' || e2e_fail "Ctrl+5 left the head on Yesterday"
e2e_a11y_click tev '^[0-9]+ push button \| Previous day \|' || e2e_fail "the head has no Previous day after Ctrl+5"
e2e_a11y_wait tev "^[0-9]+ heading \\| $hardest \\|" >/dev/null || e2e_fail "the record is not back on yesterday"

# The search: one row named by yesterday's short date; Down shows it, Return goes and closes.
e2e_a11y_click tev '\| Search entries \|' || e2e_fail "no Search entries field"
xdotool type --delay 60 "train"
e2e_a11y_wait tev "^[0-9]+ push button \\| $yesterday_short \\|" >/dev/null || e2e_fail "no result row named $yesterday_short"
rows=$(e2e_a11y tev | grep -cE "^[0-9]+ push button \\| $yesterday_short \\|" || true)
[ "$rows" = 1 ] || e2e_fail "the search shows $rows result rows, not 1"
e2e_shot search
# The same at three window sizes, with the desktop switched to dark while the program runs
# (a stand-in for the appearance portal), then back to light.
e2e_dark_portal tev "$portal"
window=$(e2e_window '^Tev$') || e2e_fail "no main window"
for size in 1920x1080 1366x768 900x600; do
  xdotool windowmove "$window" 0 0 windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 1
  e2e_a11y_wait tev "^[0-9]+ push button \\| $yesterday_short \\|" >/dev/null || e2e_fail "the result row is gone at $size"
  e2e_shot "search-dark-$size"
done
# At the smallest size the head, the day's record and the Rewind's search stand apart.
e2e_apart tev "900x600" '^[0-9]+ heading \| Yesterday \|' '^[0-9]+ push button \| Previous day \|' \
  "^[0-9]+ heading \\| $hardest \\|" '\| Search entries \|' "^[0-9]+ push button \\| $yesterday_short \\|"
echo 2 >&7
sleep 1.5
e2e_shot search-light-again
exec 7>&-
xdotool windowsize "$window" 1600 1000
sleep 0.5
e2e_a11y_click tev '\| Search entries \|' || e2e_fail "no Search entries field after the switch"
xdotool key Down
e2e_expect_focus tev '\| Search results \|' "Down moves the keyboard into the results"
xdotool key Return
e2e_a11y_gone tev "^[0-9]+ push button \\| $yesterday_short \\|" || e2e_fail "Return did not close the search"
e2e_a11y_wait tev '\| Yesterday \|' >/dev/null || e2e_fail "the day did not stay on yesterday"
e2e_expect_focus tev '^[0-9]+ slider \| Rewind \|' "the wheel takes the keyboard after the search"

# Deleting the best part from its record, then Undo, Redo, Undo.
e2e_a11y_click tev '\| Dinner with Ana \|' 15 3 || e2e_fail "no best part to right-click"
journal_confirm_delete
e2e_a11y_gone tev '\| Dinner with Ana \|' || e2e_fail "the deleted answer is still in the record"
e2e_a11y_wait tev '\| Yesterday \|' >/dev/null || e2e_fail "the deletion left yesterday"
e2e_expect_focus tev '^[0-9]+ slider \| Rewind \|' "the wheel holds the keyboard after a past day's deletion"
journal_undo_redo_undo '\| Dinner with Ana \|'
e2e_shot restored
e2e_quit_cleanly tev "$tev"
got=$(e2e_sql "$home" "$bundle" "SELECT promptKind || '|' || markedAsDeleted FROM CDJournalEntry ORDER BY promptKind;")
[ "$got" = $'best|0\nhardest|0' ] || e2e_fail "the store holds [$got] after the restore"
got=$(e2e_sql "$home" "$bundle" "SELECT lastModified > completedAt FROM CDJournalEntry WHERE promptKind = 'best';")
[ "$got" = 1 ] || e2e_fail "the restored answer was not stamped when it came back"

# Relaunch: yesterday still shows both answers.
e2e_launch tev "$home" "$program" --test-control "$e2e_work/tev.control"
tev=$e2e_pid
e2e_painted relaunched
journal_open " after the relaunch"
e2e_a11y_click tev '^[0-9]+ push button \| Previous day \|' || e2e_fail "the head has no Previous day after the relaunch"
e2e_a11y_wait tev '\| Missed the late train \|' >/dev/null || e2e_fail "the relaunch lost the hardest part"
e2e_a11y_wait tev '\| Dinner with Ana \|' >/dev/null || e2e_fail "the relaunch lost the best part"
e2e_shot relaunched-record
e2e_quit_cleanly tev "$tev"
e2e_pass

#!/usr/bin/env bash
# The Calendar's Timeline page as a person reaches it: a calendar folder with "Dentist" today
# and "Dinner at Cafe Rose" five days ahead, access granted from the Day page's "New event",
# "Buy cafe beans" made on the Day page. The Day page's tab "Timeline" shows today on the wheel;
# Down turns it to tomorrow, which the Day page then shows too (the hand-over both ways);
# Escape brings it home; Shift+Down jumps to the next planned day. The search finds both cafe
# items, the keyboard walks its hits, Return goes back to today; a click on the to-do's tile in
# the plan completes it. The store keeps it; a relaunch opens on the Timeline.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin calendar_timeline "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)

calendar=$(e2e_calendar_folder "$home")
today=$(date +%Y%m%d)
ahead=$(date -d '5 days' +%Y%m%d)
stamp=$(date -u +%Y%m%dT%H%M%SZ)
ics() { e2e_ics "$calendar" "$@"; } # ics <uid> <body lines...>
ics dentist BEGIN:VEVENT UID:dentist "DTSTAMP:$stamp" "DTSTART:${today}T090000" "DTEND:${today}T100000" \
  "SUMMARY:Dentist" END:VEVENT
ics dinner BEGIN:VEVENT UID:dinner "DTSTAMP:$stamp" "DTSTART:${ahead}T190000" "DTEND:${ahead}T210000" \
  "SUMMARY:Dinner at Cafe Rose" END:VEVENT

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_allow_calendar tev
e2e_add_todos tev "Buy cafe beans"

spoken_today="Today, $(date +'%A, %B %-d')"
# The Day page's tab "Timeline": today under the needle.
e2e_a11y_click tev '^[0-9]+ [a-z ]+ \| Timeline \|' || e2e_fail "no Timeline tab"
e2e_a11y_wait tev '^[0-9]+ heading \| Today \|' >/dev/null || e2e_fail "the Timeline does not open on today"
e2e_a11y_wait tev "^[0-9]+ slider \\| Timeline \\| $spoken_today \\|" >/dev/null \
  || e2e_fail "the wheel is not valued with today"
e2e_painted timeline
e2e_shot timeline-today

# Down turns the wheel to tomorrow; the Day page takes it over, and hands it back.
e2e_expect_focus tev '^[0-9]+ slider \| Timeline \|' "the Timeline opened"
xdotool key Down
e2e_a11y_wait tev '^[0-9]+ heading \| Tomorrow \|' >/dev/null || e2e_fail "Down did not turn the wheel to tomorrow"
e2e_a11y_click tev '^[0-9]+ [a-z ]+ \| Day \|' || e2e_fail "no Day tab"
e2e_a11y_wait tev '^[0-9]+ heading \| Tomorrow \|' >/dev/null || e2e_fail "the Day page does not show tomorrow"
e2e_a11y_click tev '^[0-9]+ [a-z ]+ \| Timeline \|' || e2e_fail "no Timeline tab on the Day page"
e2e_a11y_wait tev "^[0-9]+ slider \\| Timeline \\| Tomorrow, " >/dev/null || e2e_fail "the Timeline did not land on tomorrow again"
e2e_a11y_wait tev '^[0-9]+ heading \| Tomorrow \|' >/dev/null || e2e_fail "the Timeline's head does not name tomorrow"

# Escape brings it home; Shift+Down jumps to the dinner; Escape again.
e2e_expect_focus tev '^[0-9]+ slider \| Timeline \|' "the Timeline came back"
xdotool key Escape
e2e_a11y_wait tev '^[0-9]+ heading \| Today \|' >/dev/null || e2e_fail "Escape did not bring the wheel to today"
xdotool key shift+Down
e2e_a11y_wait tev '^[0-9]+ heading \| In 5 days \|' >/dev/null || e2e_fail "Shift+Down did not jump to the planned day"
e2e_shot timeline-planned-day
xdotool key Escape
e2e_a11y_wait tev '^[0-9]+ heading \| Today \|' >/dev/null || e2e_fail "Escape did not bring the wheel home again"

# The search: two hits, walked with the keyboard.
e2e_a11y_click tev '^[0-9]+ text \| Search the timeline \|' || e2e_fail "no search field"
xdotool type --delay 20 "cafe"
e2e_a11y_wait tev '^[0-9]+ push button \| Buy cafe beans \|' >/dev/null || e2e_fail "the to-do is not a hit"
e2e_a11y_wait tev '^[0-9]+ push button \| Dinner at Cafe Rose \|' >/dev/null || e2e_fail "the dinner is not a hit"
e2e_shot timeline-search
xdotool key Down
e2e_expect_focus tev '\| Search results \|' "Down entered the hits"
xdotool key Down
e2e_a11y_wait tev '^[0-9]+ heading \| In 5 days \|' >/dev/null || e2e_fail "the second hit did not turn the wheel"
xdotool key Up
e2e_a11y_wait tev '^[0-9]+ heading \| Today \|' >/dev/null || e2e_fail "Up did not go back to today's hit"
xdotool key Return
e2e_a11y_gone tev '^[0-9]+ push button \| Dinner at Cafe Rose \|' || e2e_fail "Return did not close the search"
e2e_expect_focus tev '^[0-9]+ slider \| Timeline \|' "the search closed"

# The plan column completes the to-do.
e2e_a11y_click tev '\| Complete Buy cafe beans \|' || e2e_fail "the plan has no tile for the to-do"
e2e_a11y_wait tev '\| Mark Buy cafe beans not done \|' >/dev/null || e2e_fail "the to-do did not complete"
e2e_shot timeline-done

e2e_quit_cleanly tev "$tev"
done_flag=$(e2e_sql "$home" "$bundle" "SELECT isCompleted FROM CDTodo WHERE title = 'Buy cafe beans' AND markedAsDeleted = 0")
[ "$done_flag" = 1 ] || e2e_fail "the to-do is not completed in the store ($done_flag)"

# The relaunch opens on the Timeline, on today, the row done.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_a11y_wait tev "^[0-9]+ slider \\| Timeline \\| $spoken_today \\|" >/dev/null \
  || e2e_fail "the relaunch did not open on the Timeline"
e2e_a11y_wait tev '\| Mark Buy cafe beans not done \|' >/dev/null || e2e_fail "the to-do is not done after the relaunch"
e2e_quit_cleanly tev "$tev"
e2e_pass

#!/usr/bin/env bash
# The Month page as a person uses it: a calendar folder with "Dentist" and an all-day "Holiday"
# on a day of this month other than today, access granted from the Day page's "New event",
# "Alpha" made on the Day page. The Day page's tab "Month" shows the month with today's cell
# selected; Right moves the selection to tomorrow; Space opens the chosen day's list, Escape
# closes it, Return opens that day on the Day page and the tab "Month" leads back. A click on the
# Dentist's line opens its pop-up, where the name becomes "Dentist (moved)": the calendar file and
# the line take it. With the to-do lines on, "Alpha" is dragged onto the Dentist's day; the store
# keeps its new day, and after a relaunch the Month tab opens with both on that day.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin calendar_month "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)

calendar=$(e2e_calendar_folder "$home")
if [ "$(date +%-d)" = 12 ]; then dentist_day=13; else dentist_day=12; fi
dentist=$(date +%Y%m)$dentist_day
dentist_next=$(date -d "$(date +%Y-%m)-$dentist_day + 1 day" +%Y%m%d)
stamp=$(date -u +%Y%m%dT%H%M%SZ)
e2e_ics "$calendar" dentist BEGIN:VEVENT UID:dentist "DTSTAMP:$stamp" "DTSTART:${dentist}T090000" \
  "DTEND:${dentist}T100000" "SUMMARY:Dentist" END:VEVENT
e2e_ics "$calendar" holiday BEGIN:VEVENT UID:holiday "DTSTAMP:$stamp" "DTSTART;VALUE=DATE:${dentist}" \
  "DTEND;VALUE=DATE:${dentist_next}" "SUMMARY:Holiday" END:VEVENT

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_allow_calendar tev
e2e_add_todos tev "Alpha"

month_name=$(date +%B)
today_long=$(date +'%A, %B %-d')
tomorrow_long=$(date -d tomorrow +'%A, %B %-d')
dentist_long=$(date -d "$(date +%Y-%m)-$dentist_day" +'%A, %B %-d')
selected() { DBUS_SESSION_BUS_ADDRESS=$(cat "$e2e_work/$1.pid.bus") timeout 20 /usr/bin/python3 "$e2e_here/a11y-selected.py"; }
wait_selected() {
  for _ in $(seq 1 30); do selected tev | grep -qF "| $1" && return 0; sleep 0.3; done
  return 1
}
cell_point() { # cell_point <a11y pattern>: the lower right corner of a cell, clear of its lines
  local line x y w h
  line=$(e2e_a11y_wait tev "$1" | head -n1) || return 1
  IFS=, read -r x y w h <<<"${line##*| }"
  echo "$((x + w - 8)) $((y + h - 6))"
}

# The tab "Month": this month, today selected.
e2e_a11y_click tev '^[0-9]+ [a-z ]+ \| Month \|' || e2e_fail "no Month tab"
e2e_a11y_wait tev "^[0-9]+ heading \\| $month_name \\|" >/dev/null || e2e_fail "the Month page does not show the month"
e2e_painted month
wait_selected "$today_long" || e2e_fail "today's cell is not selected"
e2e_a11y_wait tev '\| Dentist \|' 30 >/dev/null || e2e_fail "the Dentist's line is not in its cell"
e2e_shot month

# The keys: Right, Space, Escape, Return.
read -r x y <<<"$(cell_point "\\| $today_long \\| Today \\|")" || e2e_fail "no cell for today"
xdotool mousemove "$x" "$y" click 1
wait_selected "$today_long" || e2e_fail "a click did not keep today selected"
xdotool key Right
wait_selected "$tomorrow_long" || e2e_fail "Right did not move the selection to tomorrow"
# The day's list is a pop-up window of its own (the tree reader sees the main window only).
windows() { xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l; }
shown=$(windows)
xdotool key space
e2e_wait_for 30 bash -c "[ \$(xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l) -gt $shown ]" \
  || e2e_fail "Space did not open the day's list"
e2e_shot day-list
xdotool key Escape
e2e_wait_for 30 bash -c "[ \$(xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l) -le $shown ]" \
  || e2e_fail "Escape did not close the day's list"
xdotool key Return
e2e_a11y_wait tev "$(date -d tomorrow +'%B %-d')" >/dev/null || e2e_fail "Return did not open the day on the Day page"
e2e_shot day-opened
e2e_a11y_click tev '^[0-9]+ [a-z ]+ \| Month \|' || e2e_fail "no Month tab on the Day page"
e2e_a11y_wait tev "^[0-9]+ heading \\| $month_name( [0-9]+)? \\|" >/dev/null || e2e_fail "the Month tab did not lead back"

# The Dentist's line opens its pop-up; the new name is saved with Return.
e2e_a11y_click tev '\| Dentist \|' || e2e_fail "no line for the Dentist"
e2e_a11y_wait tev '\| Event name \|' >/dev/null || e2e_fail "a click on the Dentist's line did not open its pop-up"
e2e_a11y_click tev '\| Event name \|' || e2e_fail "no name field in the event pop-up"
xdotool key ctrl+End
xdotool type --delay 15 " (moved)"
e2e_shot renaming
xdotool key Return
e2e_a11y_gone tev '\| Event name \|' || e2e_fail "Return did not save the event"
e2e_wait_for 30 bash -c "grep -q 'SUMMARY:Dentist (moved)' '$calendar'/*.ics" || e2e_fail "the calendar file does not hold the new name"
e2e_a11y_wait tev '\| Dentist \(moved\) \|' 30 >/dev/null || e2e_fail "the line does not read the new name"

# The to-do lines on through a cell's menu (its last item), then Alpha dragged to the Dentist's day.
read -r x y <<<"$(cell_point "\\| $today_long \\| Today \\|")" || e2e_fail "no cell for today"
xdotool mousemove "$x" "$y" click 3
sleep 1
xdotool key Up Return
line=$(e2e_a11y_wait tev '\| Alpha \|' | head -n1) || e2e_fail "the to-do lines did not come on"
IFS=, read -r ax ay aw ah <<<"${line##*| }"
read -r dx dy <<<"$(cell_point "\\| $dentist_long \\|")" || e2e_fail "no cell for the Dentist's day"
e2e_drag $((ax + aw / 2)) $((ay + ah / 2)) "$dx" "$((dy - 10))"
sleep 1
e2e_shot dropped

e2e_quit_cleanly tev "$tev"
alpha_day=$(e2e_sql "$home" "$bundle" "SELECT date(dueDate + 978307200, 'unixepoch', 'localtime') FROM CDTodo WHERE title = 'Alpha' AND markedAsDeleted = 0")
[ "$alpha_day" = "$(date -d "$(date +%Y-%m)-$dentist_day" +%Y-%m-%d)" ] || e2e_fail "Alpha's day is $alpha_day, not the Dentist's"

# The relaunch opens on the Month tab, Alpha and the Dentist on their day, the to-do lines on.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_a11y_wait tev "^[0-9]+ heading \\| $month_name \\|" >/dev/null || e2e_fail "the relaunch did not open on the Month page"
e2e_a11y_wait tev '\| Alpha \|' 30 >/dev/null || e2e_fail "Alpha's line is gone after the relaunch"
e2e_a11y_wait tev '\| Dentist \(moved\) \|' 30 >/dev/null || e2e_fail "the Dentist's line is gone after the relaunch"
e2e_shot relaunched
e2e_quit_cleanly tev "$tev"
e2e_pass

#!/usr/bin/env bash
# The month grid as a person reaches it from the Day page's tab "Month": a calendar folder with
# an event today, eight events on another day of this month and one on the 10th of next month,
# calendar access granted from the Day page's "New event", two to-dos made through its pop-up.
# The Month page shows the month's name; its cells are named with their long dates, today's
# valued "Today"; the busy day shows "+N more"; a cell's right-click menu turns the to-do lines
# on; the head's "›" turns to next month; a double click on a day's number opens that day on
# the Day page; after a relaunch the Month tab opens with the to-do lines still on.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin calendar_month_views "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)

calendar=$(e2e_calendar_folder "$home")
today=$(date +%Y%m%d)
if [ "$(date +%-d)" = 15 ]; then busy_day=14; else busy_day=15; fi
busy=$(date +%Y%m)$busy_day
next10=$(date -d "$(date +%Y-%m-01) + 1 month" +%Y%m)10
stamp=$(date -u +%Y%m%dT%H%M%SZ)
ics() { e2e_ics "$calendar" "$@"; } # ics <uid> <body lines...>
ics today BEGIN:VEVENT UID:today "DTSTAMP:$stamp" "DTSTART:${today}T090000" "DTEND:${today}T100000" \
  "SUMMARY:Dentist" END:VEVENT
for n in 1 2 3 4 5 6 7 8; do
  ics "busy$n" BEGIN:VEVENT "UID:busy$n" "DTSTAMP:$stamp" "DTSTART:${busy}T0${n}0000" "DTEND:${busy}T0${n}3000" \
    "SUMMARY:Meeting $n" END:VEVENT
done
ics next BEGIN:VEVENT UID:next "DTSTAMP:$stamp" "DTSTART:${next10}T110000" "DTEND:${next10}T120000" \
  "SUMMARY:Haircut" END:VEVENT

# defaults_value <home> <key>: the key's stored value in the home's defaults file, as JSON.
defaults_value() { e2e_defaults_value "$1" "$bundle" "$2"; }

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_allow_calendar tev
e2e_add_todos tev "Alpha" "Bravo"

# The Day page's tab "Month".
month_name=$(date +%B)
e2e_a11y_click tev '^[0-9]+ [a-z ]+ \| Month \|' || e2e_fail "no Month tab"
e2e_a11y_wait tev "^[0-9]+ heading \\| $month_name \\|" >/dev/null || e2e_fail "the Month page does not show the month's name"
e2e_painted month
today_long=$(date +'%A, %B %-d')
e2e_a11y_wait tev "\\| $today_long \\| Today \\|" >/dev/null || e2e_fail "today's cell is not named with its date and valued Today"
busy_long=$(date -d "$(date +%Y-%m)-$busy_day" +'%A, %B %-d')
e2e_a11y_wait tev "\\| $busy_long \\|" >/dev/null || e2e_fail "no cell named with the busy day's date"
e2e_a11y_wait tev '\| Dentist \|' >/dev/null || e2e_fail "today's event has no line"
e2e_a11y_wait tev '\| \+[0-9]+ more \|' >/dev/null || e2e_fail "the busy day shows no +N more"
e2e_a11y_wait tev '\| 2 to-dos \|' >/dev/null || e2e_fail "today's to-dos are not folded into one line"
e2e_shot month-grid

# A right click on a cell opens its menu; the switch writes the to-dos out.
line=$(e2e_a11y_wait tev "\\| $today_long \\| Today \\|" | head -n1)
IFS=, read -r x y w h <<<"${line##*| }"
xdotool mousemove $((x + w - 8)) $((y + h - 6)) click 3
sleep 1
e2e_shot cell-menu
# The menu's last item is the switch (the bus does not show a context menu's items).
xdotool key Up Return
e2e_a11y_wait tev '\| Alpha \|' >/dev/null || e2e_fail "the to-do lines did not come on"
e2e_a11y_gone tev '\| 2 to-dos \|' || e2e_fail "the folded line stayed"
e2e_shot todos-shown

# A click selects a day; Right moves the selection to the next day.
selected() { DBUS_SESSION_BUS_ADDRESS=$(cat "$e2e_work/$1.pid.bus") timeout 20 /usr/bin/python3 "$e2e_here/a11y-selected.py"; }
line=$(e2e_a11y_wait tev "\\| $busy_long \\|" | head -n1)
IFS=, read -r x y w h <<<"${line##*| }"
xdotool mousemove $((x + w - 8)) $((y + h - 6)) click 1
sleep 0.5
selected tev | grep -qF "| $busy_long |" || e2e_fail "a click did not select the busy day"
xdotool key Right
after_long=$(date -d "$(date +%Y-%m)-$busy_day + 1 day" +'%A, %B %-d')
for _ in $(seq 1 30); do selected tev | grep -qF "| $after_long |" && break; sleep 0.3; done
selected tev | grep -qF "| $after_long |" || e2e_fail "Right did not move the selection to the next day"

# The head's "›" turns to next month.
next_name=$(date -d "$(date +%Y-%m-01) + 1 month" +%B)
next_long=$(date -d "$(date +%Y-%m-01) + 1 month + 9 days" +'%A, %B %-d')
e2e_a11y_click tev '\| Next month \|' || e2e_fail "no next-month control"
e2e_a11y_wait tev "^[0-9]+ heading \\| $next_name( [0-9]+)? \\|" >/dev/null || e2e_fail "the page did not turn to next month"
e2e_a11y_wait tev '\| Haircut \|' 30 >/dev/null || e2e_fail "the 10th's line is not shown next month"
e2e_shot next-month

# A double click on a day's number opens that day on the Day page.
# Another year's days are named with their year.
line=$(e2e_a11y_wait tev "\\| $next_long(, [0-9]{4})? \\|" | head -n1) || e2e_fail "no cell for the 10th"
IFS=, read -r x y w h <<<"${line##*| }"
xdotool mousemove $((x + 14)) $((y + 19)) click --repeat 2 --delay 60 1
e2e_a11y_wait tev "$(date -d "$(date +%Y-%m-01) + 1 month + 9 days" +'%B %-d')" >/dev/null \
  || e2e_fail "the Day page did not open on the 10th"
e2e_shot day-opened
e2e_a11y_click tev '^[0-9]+ [a-z ]+ \| Month \|' || e2e_fail "no Month tab on the Day page"
e2e_a11y_wait tev "^[0-9]+ heading \\| ($month_name|$next_name)( [0-9]+)? \\|" >/dev/null || e2e_fail "the Month tab did not lead back"

e2e_quit_cleanly tev "$tev"
[ "$(defaults_value "$home" TevMacMonthShowsTodos)" = '{"bool": true}' ] \
  || e2e_fail "the defaults file does not keep the to-do lines on: $(defaults_value "$home" TevMacMonthShowsTodos)"

# The relaunch opens on the Month tab with the to-do lines on.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_a11y_wait tev "^[0-9]+ heading \\| $month_name \\|" >/dev/null || e2e_fail "the relaunch did not open on the Month page"
e2e_a11y_wait tev '\| Alpha \|' 30 >/dev/null || e2e_fail "the to-do lines are off after the relaunch"
e2e_shot relaunched-month

# The grid at three window sizes: the month's name and today's cell stay in view.
window=$(e2e_window '^Tev$') || e2e_fail "no main window"
for size in 1920x1080 1366x768 900x600; do
  xdotool windowmove "$window" 0 0 windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 1
  e2e_a11y_wait tev "^[0-9]+ heading \\| $month_name \\|" >/dev/null || e2e_fail "no month heading at $size"
  e2e_a11y_wait tev "\\| $today_long \\| Today \\|" >/dev/null || e2e_fail "today's cell is gone at $size"
  e2e_shot "month-$size"
done
e2e_quit_cleanly tev "$tev"
e2e_pass

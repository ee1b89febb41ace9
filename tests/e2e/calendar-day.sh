#!/usr/bin/env bash
# A vdir calendar folder beside the to-dos: a timed event, an all-day event and a weekly
# series with one moved occurrence, all on today, in the default calendar root
# ($XDG_DATA_HOME/calendars). The program starts on it, survives an outside edit of an
# .ics file while running, quits cleanly and leaves the folder's files as they were. On a
# first launch the person grants calendar access from the Day page's "New event" button;
# the Day list is read through the test build's control channel ("rows").
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 _build_dir=$2 e2e_screenshot_tool=$3 _bundle=$4 program=$5
e2e_begin calendar_day "$artifacts"
e2e_start_x
home=$(e2e_home home)

calendar="$home/data/calendars/personal"
mkdir -p "$calendar"
printf 'Personal' >"$calendar/displayname"
printf '#3A7BD5' >"$calendar/color"
today=$(date +%Y%m%d)
tomorrow=$(date -d tomorrow +%Y%m%d)
week_ago=$(date -d '7 days ago' +%Y%m%d)
stamp=$(date -u +%Y%m%dT%H%M%SZ)
ics() { # ics <uid> <body lines...>
  local uid=$1
  shift
  { printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tev e2e//EN\r\n'
    printf '%s\r\n' "$@"
    printf 'END:VCALENDAR\r\n'; } >"$calendar/$uid.ics"
}
ics timed BEGIN:VEVENT UID:timed "DTSTAMP:$stamp" "DTSTART:${today}T090000" "DTEND:${today}T100000" \
  "SUMMARY:Dentist" END:VEVENT
ics allday BEGIN:VEVENT UID:allday "DTSTAMP:$stamp" "DTSTART;VALUE=DATE:$today" "DTEND;VALUE=DATE:$tomorrow" \
  "SUMMARY:Market day" END:VEVENT
ics weekly BEGIN:VEVENT UID:weekly "DTSTAMP:$stamp" "DTSTART:${week_ago}T120000" "DTEND:${week_ago}T130000" \
  "RRULE:FREQ=WEEKLY" "SUMMARY:Choir" END:VEVENT \
  BEGIN:VEVENT UID:weekly "DTSTAMP:$stamp" "RECURRENCE-ID:${today}T120000" "DTSTART:${today}T150000" \
  "DTEND:${today}T160000" "SUMMARY:Choir (moved)" END:VEVENT
before=$(cd "$calendar" && md5sum timed.ics allday.ics)

# rows: the Day list as the instance shows it now ("chip <title>" and "row <title>|<time>|<state>").
rows() { e2e_ask tev rows "end rows" | sed -E 's/^(row [^|]*\|[^|]*\|[a-z]+)\|.*/\1/'; }
# shows <text>: the Day list shows exactly these lines, in this order.
shows() { [ "$(rows)" = "$1" ]; }
# tile <title>: where the row's tile is on the screen.
tile() { e2e_ask tev rows "end rows" | awk -F'|' -v row="row $1" '$1 == row { print $4 }'; }

e2e_launch tev "$home" "$program" --test-control "$(e2e_control_pipe tev)"
tev=$e2e_pid
e2e_painted calendar-day
# First launch: no access yet, so no events. "New event" asks; Allow grants the default
# folder of calendars (no event pop-up exists yet, so none follows).
e2e_wait_for 20 e2e_click_button tev "New event" || e2e_fail "no New event button on the Day page"
e2e_wait_for 10 e2e_click_button tev "Allow" || e2e_fail "calendar access was not asked for"
e2e_click_button tev "New to-do" || e2e_fail "no New to-do button on the Day page"
sleep 0.5
xdotool type --delay 20 "Buy stamps"
xdotool key Return
# The pop-up stays open for the next to-do; Escape closes it.
sleep 0.3
xdotool key Escape

expected="chip Market day
row Dentist|9am|open
row Choir (moved)|3pm|open
row Buy stamps||open"
e2e_wait_for 10 shows "$expected" || e2e_fail "the day shows: $(rows)"
e2e_shot events

# Completing the event (a click on its tile) is kept in the store and survives a relaunch.
# shellcheck disable=SC2046 # "x y"
xdotool mousemove --sync $(tile Dentist) click 1
e2e_wait_for 10 shows "${expected/Dentist|9am|open/Dentist|9am|done}" || e2e_fail "Dentist was not completed: $(rows)"
e2e_quit_cleanly tev "$tev"
e2e_launch tev "$home" "$program" --test-control "$e2e_work/tev.control"
tev=$e2e_pid
e2e_painted relaunched
expected=${expected/Dentist|9am|open/Dentist|9am|done}
e2e_wait_for 20 shows "$expected" || e2e_fail "after a relaunch the day shows: $(rows)"

# An outside edit of the event's file shows without a restart, the completion kept.
sed -i 's/^SUMMARY:Dentist\r$/SUMMARY:Dentist (rebooked)\r/' "$calendar/timed.ics"
e2e_wait_for 10 shows "${expected/Dentist|/Dentist (rebooked)|}" || e2e_fail "the outside edit does not show: $(rows)"
e2e_shot after-outside-edit

e2e_quit_cleanly tev "$tev"
grep -q 'SUMMARY:Dentist (rebooked)' "$calendar/timed.ics" || e2e_fail "the outside edit was overwritten"
[ "$(cd "$calendar" && md5sum allday.ics)" = "$(sed -n 2p <<<"$before")" ] || e2e_fail "the all-day event's file was rewritten"
e2e_pass

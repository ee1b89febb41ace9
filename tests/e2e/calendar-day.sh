#!/usr/bin/env bash
# A vdir calendar folder beside the to-dos: a timed event, an all-day event and a weekly
# series with one moved occurrence, all on today, in the default calendar root
# ($XDG_DATA_HOME/calendars). The program starts on it, survives an outside edit of an
# .ics file while running, quits cleanly and leaves the folder's files as they were.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 _bundle=$4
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

e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted calendar-day
e2e_todo "the Day page lists, beside the to-dos and in the day's order: Market day (all-day), Dentist 09:00, Choir (moved) 15:00, and no Choir at 12:00 (waits for the Day plan list and calendar access on a first launch)"
e2e_todo "completing Dentist, quitting and relaunching shows it completed (waits for the Day plan list)"

sed -i 's/^SUMMARY:Dentist\r$/SUMMARY:Dentist (rebooked)\r/' "$calendar/timed.ics"
e2e_todo "the outside edit shows as 'Dentist (rebooked)' without a restart (waits for the Day plan list)"
sleep 1
kill -0 "$(e2e_program_pid tev)" 2>/dev/null || e2e_fail "an outside edit of the calendar folder ended the program"
e2e_shot after-outside-edit

e2e_quit_cleanly tev "$tev"
grep -q 'SUMMARY:Dentist (rebooked)' "$calendar/timed.ics" || e2e_fail "the outside edit was overwritten"
[ "$(cd "$calendar" && md5sum allday.ics)" = "$(sed -n 2p <<<"$before")" ] || e2e_fail "the all-day event's file was rewritten"
e2e_pass

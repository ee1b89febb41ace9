#!/usr/bin/env bash
# A vdir calendar folder beside the to-dos: a timed event, an all-day event and a weekly
# series with one moved occurrence, all on today, in the default calendar root
# ($XDG_DATA_HOME/calendars). The program starts on it, survives an outside edit of an
# .ics file while running, names a calendar holding a file it cannot read (showing the rest),
# quits cleanly and leaves the folder's files as they were. On a
# first launch the person grants calendar access from the Day page's "New event" button.
# What is on screen is read through the accessibility tree (AT-SPI).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin calendar_day "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)

calendar=$(e2e_calendar_folder "$home")
printf '#3A7BD5' >"$calendar/color"
today=$(date +%Y%m%d)
tomorrow=$(date -d tomorrow +%Y%m%d)
week_ago=$(date -d '7 days ago' +%Y%m%d)
stamp=$(date -u +%Y%m%dT%H%M%SZ)
ics() { e2e_ics "$calendar" "$@"; } # ics <uid> <body lines...>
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
e2e_a11y_wait tev '^[0-9]+ heading \| Today \|' >/dev/null || e2e_fail "the Day page is not shown"

# First launch: no access yet, so no events. "New event" asks; Allow grants the default
# folder of calendars and the new-event pop-up follows: the event starts at the next whole
# hour (early afternoon here) and is written into the folder.
e2e_expect_rows tev "" "before calendar access"
e2e_a11y_click tev '^[0-9]+ push button \| New event \|' || e2e_fail "no New event button"
e2e_a11y_click tev '^[0-9]+ push button \| Allow \|' || e2e_fail "calendar access was not asked for"
e2e_a11y_wait tev '\| Event name \|' >/dev/null || e2e_fail "the new-event pop-up did not open"
e2e_shot new-event
xdotool type --delay 15 "Swim"
xdotool key Return
e2e_a11y_gone tev '\| Event name \|' || e2e_fail "Return did not add the event"
grep -lq 'SUMMARY:Swim' "$calendar"/*.ics || e2e_fail "the new event was not written into the calendar folder"
e2e_add_todos tev "Buy stamps"

# The day's events beside the to-do: the all-day event as a chip above the plan, the timed
# ones (the new one too) by their times, the series' occurrence at its moved time and none at noon.
expected=$'1. Dentist\n2. Swim\n3. Choir (moved)\n4. Buy stamps'
e2e_expect_rows tev "$expected" "with calendar access"
e2e_a11y_wait tev '\| Market day \|' >/dev/null || e2e_fail "the all-day event is not shown"
e2e_shot events

# Completing the event (a click on its tile) is kept and survives a relaunch.
e2e_a11y_click tev '\| Complete Dentist \|' || e2e_fail "Dentist has no completion tile"
e2e_a11y_wait tev '\| Mark Dentist not done \|' >/dev/null || e2e_fail "Dentist did not complete"
e2e_quit_cleanly tev "$tev"
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_expect_rows tev "$expected" "after the relaunch"
e2e_a11y_wait tev '\| Mark Dentist not done \|' >/dev/null || e2e_fail "Dentist is not completed after the relaunch"

# An outside edit of the event's file shows without a restart, the completion kept.
sed -i 's/^SUMMARY:Dentist\r$/SUMMARY:Dentist (rebooked)\r/' "$calendar/timed.ics"
e2e_expect_rows tev "${expected/Dentist/Dentist (rebooked)}" "after the outside edit"
e2e_a11y_wait tev '\| Mark Dentist \(rebooked\) not done \|' >/dev/null || e2e_fail "the edited event lost its completion"
e2e_shot after-outside-edit

# A file that cannot be read hides only itself: the rest of the calendar still shows, and the
# foot of the page names the calendar until the file is gone.
printf 'not a calendar\r\n' >"$calendar/broken.ics"
e2e_a11y_wait tev '\| A calendar couldn.t be read\. Personal: broken\.ics' >/dev/null \
  || e2e_fail "no notice about the unreadable file"
e2e_expect_rows tev "${expected/Dentist/Dentist (rebooked)}" "beside an unreadable file"
e2e_shot unreadable-file
rm "$calendar/broken.ics"
e2e_a11y_gone tev 'A calendar couldn.t be read' || e2e_fail "the notice stayed after the file was removed"

e2e_quit_cleanly tev "$tev"
grep -q 'SUMMARY:Dentist (rebooked)' "$calendar/timed.ics" || e2e_fail "the outside edit was overwritten"
[ "$(cd "$calendar" && md5sum allday.ics)" = "$(sed -n 2p <<<"$before")" ] || e2e_fail "the all-day event's file was rewritten"
e2e_pass

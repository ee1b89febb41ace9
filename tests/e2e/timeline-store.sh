#!/usr/bin/env bash
# The calendar timeline store behind the week, month and timeline pages, read through the
# test-backend build's control pipe (no page draws its previews yet). A calendar folder holds
# a 09:00 "Dentist" and an all-day "Market day" today and a "Checkup" on the 10th of next
# month; the person grants calendar access, adds two to-dos through the Day page's "New to-do"
# pop-up and completes Dentist by its tile. Today's preview lists the Day list's rows in its
# order and numbers, Dentist done, with the all-day chip; next month's 10th shows its event
# once held there; an outside edit of the .ics reaches the preview after the change notice;
# the figures count one event done. After a relaunch the previews and figures are the same.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 _build_dir=$2 e2e_screenshot_tool=$3 _bundle=$4 program=$5
e2e_begin timeline_store "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)

calendar=$(e2e_calendar_folder "$home")
today=$(date +%Y%m%d)
today_iso=$(date +%Y-%m-%d)
tomorrow=$(date -d tomorrow +%Y%m%d)
tenth=$(date -d "$(date +%Y-%m-01) +1 month +9 days" +%Y%m%d)
tenth_iso=$(date -d "$(date +%Y-%m-01) +1 month +9 days" +%Y-%m-%d)
stamp=$(date -u +%Y%m%dT%H%M%SZ)
ics() { e2e_ics "$calendar" "$@"; } # ics <uid> <body lines...>
ics dentist BEGIN:VEVENT UID:dentist "DTSTAMP:$stamp" "DTSTART:${today}T090000" "DTEND:${today}T100000" \
  "SUMMARY:Dentist" END:VEVENT
ics market BEGIN:VEVENT UID:market "DTSTAMP:$stamp" "DTSTART;VALUE=DATE:$today" "DTEND;VALUE=DATE:$tomorrow" \
  "SUMMARY:Market day" END:VEVENT
ics checkup BEGIN:VEVENT UID:checkup "DTSTAMP:$stamp" "DTSTART:${tenth}T100000" "DTEND:${tenth}T110000" \
  "SUMMARY:Checkup" END:VEVENT

# preview <day>: the store's preview of the day, the lines between "preview" and "end preview".
preview() {
  e2e_ask tev "timeline-preview $1" "end preview" || e2e_fail "no answer to timeline-preview $1"
}
# The preview's rows as the Day list reads them aloud ("<n>. <title>").
spoken() { grep '^row ' | awk -F'|' '{ print $2 ". " $3 }'; }
previewed() { # previewed <day> <line>: the preview of the day holds the line
  e2e_ask tev "timeline-preview $1" "end preview" | grep -qxF -- "$2"
}
speaks() { [ "$(e2e_ask tev "timeline-preview $1" "end preview" | spoken)" = "$2" ]; }
shows() { [ "$(e2e_ask tev "timeline-preview $1" "end preview")" = "$2" ]; }
figures_are() { [ "$(e2e_ask tev timeline-figures "end figures")" = "$1" ]; }

launch() { # launch <screenshot>
  e2e_launch_day_as "$1" tev "$home" "$program" --test-control "$(e2e_control_pipe tev)"
  tev=$e2e_pid
}

launch launched
# Calendar access through the Day page's "New event": Allow, then Escape leaves no event.
e2e_allow_calendar tev
e2e_add_todos tev "Buy stamps" "Call the bank"
e2e_a11y_click tev '\| Complete Dentist \|' || e2e_fail "Dentist has no completion tile"
e2e_a11y_wait tev '\| Mark Dentist not done \|' >/dev/null || e2e_fail "Dentist did not complete"
rows=$(e2e_plan_rows tev)
[ "$(wc -l <<<"$rows")" -eq 3 ] || e2e_fail "the Day list shows [$rows]"
e2e_shot day

e2e_ask tev "timeline-hold $today_iso" "holding timeline $today_iso" >/dev/null || e2e_fail "the store was not held"
# The store reads its indexes and the month off the main thread: the preview catches up.
e2e_wait_for 10 speaks "$today_iso" "$rows" || true
today_preview=$(preview "$today_iso")
echo "$today_preview" >"$e2e_work/logs/today-preview.txt"
[ "$(spoken <<<"$today_preview")" = "$rows" ] || e2e_fail "the preview [$(spoken <<<"$today_preview")] is not the Day list [$rows]"
grep -q '^row event-[^|]*dentist@[0-9]*|[0-9]|Dentist|done|' <<<"$today_preview" || e2e_fail "Dentist is not done in the preview"
grep -q '|Buy stamps|open|' <<<"$today_preview" || e2e_fail "Buy stamps is not open in the preview"
grep -q '^chip event-[^|]*market@[0-9]*|Market day$' <<<"$today_preview" || e2e_fail "the all-day chip is missing"

e2e_ask tev "timeline-hold $tenth_iso" "holding timeline $tenth_iso" >/dev/null || e2e_fail "the store was not held on the 10th"
tenth_preview=$(preview "$tenth_iso")
grep -q '^row event-[^|]*checkup@[0-9]*|1|Checkup|open|' <<<"$tenth_preview" || e2e_fail "next month's event is not previewed: [$tenth_preview]"

e2e_wait_for 10 figures_are "figures todos 0 events 1 month 1" || e2e_fail "the figures do not count one event done"

# An outside edit reaches the preview after the change notice.
sed -i 's/^SUMMARY:Dentist\r$/SUMMARY:Dentist (rebooked)\r/' "$calendar/dentist.ics"
edited() { previewed "$today_iso" "$(grep '^row event-[^|]*dentist@' <<<"$today_preview" | sed 's/|Dentist|/|Dentist (rebooked)|/')"; }
e2e_wait_for 15 edited || e2e_fail "the outside edit did not reach the preview"
today_preview=$(preview "$today_iso")
e2e_quit_cleanly tev "$tev"

launch relaunched
e2e_ask tev "timeline-hold $today_iso" "holding timeline $today_iso" >/dev/null || e2e_fail "the store was not held after the relaunch"
e2e_wait_for 15 shows "$today_iso" "$today_preview" \
  || e2e_fail "today's preview differs after the relaunch: [$(preview "$today_iso")]"
e2e_ask tev "timeline-hold $tenth_iso" "holding timeline $tenth_iso" >/dev/null || e2e_fail "the 10th was not held after the relaunch"
e2e_wait_for 10 shows "$tenth_iso" "$tenth_preview" || e2e_fail "the 10th's preview differs after the relaunch"
e2e_wait_for 10 figures_are "figures todos 0 events 1 month 1" || e2e_fail "the figures differ after the relaunch"
e2e_quit_cleanly tev "$tev"
e2e_pass

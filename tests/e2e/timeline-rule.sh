#!/usr/bin/env bash
# The Timeline search's rule through the program: a calendar folder holds "Café meeting" today
# at 09:30 and "cafe order" in two days; the person grants calendar access, adds "CAFE beans"
# through the Day page's "New to-do" pop-up and completes it by its tile. Searching "cafe"
# (read through the test-backend build's control pipe: the Timeline page that shows the search
# is not there yet) lists three hits: under "Today" the event before the done to-do, with the
# time "9:30am", then the dated group of the later event. After a relaunch the answer is the
# same. On the Day page the head's "›" turns to tomorrow and the list shows tomorrow's rows.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 _build_dir=$2 e2e_screenshot_tool=$3 _bundle=$4 program=$5
e2e_begin timeline_rule "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)

calendar=$(e2e_calendar_folder "$home")
today=$(date +%Y%m%d)
later=$(date -d '+2 days' +%Y%m%d)
stamp=$(date -u +%Y%m%dT%H%M%SZ)
ics() { e2e_ics "$calendar" "$@"; } # ics <uid> <body lines...>
ics meeting BEGIN:VEVENT UID:meeting "DTSTAMP:$stamp" "DTSTART:${today}T093000" "DTEND:${today}T103000" \
  "SUMMARY:Café meeting" END:VEVENT
ics order BEGIN:VEVENT UID:order "DTSTAMP:$stamp" "DTSTART:${later}T140000" "DTEND:${later}T150000" \
  "SUMMARY:cafe order" END:VEVENT

search() { e2e_ask tev "timeline-search $1" "end search" | grep -v '^search '; }
found_three() { [ "$(search cafe | wc -l)" -eq 3 ]; }

launch() { # launch <screenshot>
  e2e_launch_day_as "$1" tev "$home" "$program" --test-control "$(e2e_control_pipe tev)"
  tev=$e2e_pid
}

launch launched
e2e_allow_calendar tev
e2e_add_todos tev "CAFE beans"
e2e_a11y_click tev '\| Complete CAFE beans \|' || e2e_fail "CAFE beans has no completion tile"
e2e_a11y_wait tev '\| Mark CAFE beans not done \|' >/dev/null || e2e_fail "CAFE beans did not complete"
e2e_shot day

e2e_wait_for 15 found_three || e2e_fail "the search does not find three hits: [$(search cafe)]"
hits=$(search cafe)
echo "$hits" >"$e2e_work/logs/search.txt"
line() { sed -n "${1}p" <<<"$hits"; }
[[ "$(line 1)" == "Today|Café meeting|9:30am|event-"*meeting@* ]] || e2e_fail "first hit: [$(line 1)]"
[[ "$(line 2)" == "Today|CAFE beans||todo-"* ]] || e2e_fail "second hit (the done to-do): [$(line 2)]"
group3=${hits##*$'\n'}
group3=${group3%%|*}
[[ -n "$group3" && "$group3" != Today && "$group3" != Tomorrow && "$group3" != Yesterday ]] \
  || e2e_fail "the later event is not under a dated group: [$(line 3)]"
[[ "$(line 3)" == *"|cafe order|2pm|event-"*order@* ]] || e2e_fail "third hit: [$(line 3)]"
[ -z "$(search '   ')" ] || e2e_fail "a blank query found something"
[ -z "$(search 'meeting cafe')" ] || e2e_fail "the query was split into words"

# The head's "›" turns the Day page to tomorrow.
e2e_a11y_click tev '^[0-9]+ push button \| Next day \|' || e2e_fail "no Next day button"
e2e_a11y_wait tev '^[0-9]+ heading \| Tomorrow \|' >/dev/null || e2e_fail "the Day page did not turn to tomorrow"
e2e_a11y_gone tev '\| [0-9]\. CAFE beans \|' || e2e_fail "tomorrow's list still shows today's rows"
e2e_shot tomorrow
e2e_quit_cleanly tev "$tev"

launch relaunched
e2e_wait_for 15 found_three || e2e_fail "the search differs after the relaunch: [$(search cafe)]"
[ "$(search cafe)" = "$hits" ] || e2e_fail "the search differs after the relaunch: [$(search cafe)]"
e2e_quit_cleanly tev "$tev"
e2e_pass

#!/usr/bin/env bash
# The connect-calendar card and the calendar choices, in the test-backend build (its control
# pipe stands in for the settings page's calendar section, which has no screen yet).
# First home, first launch, no calendar folder: the Day page offers "Connect your calendar";
# "Not now" takes it off at once and for good (after a relaunch too, and in the defaults file).
# Second home: a calendar root with two accounts (Work, Home), the same all-day holiday in both
# and a timed event in each. Access is granted through "New event" → Allow; the holiday shows
# once. Hiding Work through the calendar list takes its event off the Day list at once, and it
# stays hidden after a relaunch.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 _build_dir=$2 e2e_screenshot_tool=$3 _bundle=$4 program=$5 bundle=$6
e2e_begin calendar_choices "$artifacts"
e2e_start_x
e2e_planner_session

# defaults_value <home> <key>: the key's stored value in the home's defaults file, as JSON.
defaults_value() { e2e_defaults_value "$1" "$bundle" "$2"; }

# ---- The card, put away for good.
first=$(e2e_home first)
e2e_launch_day first "$first" "$program"
session=$e2e_pid
card='^[0-9]+ push button \| Connect your calendar \| Your events show up right here, and changes sync both ways\. \|'
e2e_a11y_wait first "$card" >/dev/null || e2e_fail "the Day page does not offer to connect the calendar"
e2e_shot card
e2e_a11y_click first '^[0-9]+ push button \| Not now \|' || e2e_fail "the card has no Not now button"
e2e_a11y_gone first 'Connect your calendar' 1 || e2e_fail "Not now did not take the card away at once"
e2e_shot card-put-away
e2e_quit_cleanly first "$session"
[ "$(defaults_value "$first" MacCalendarAskDismissed)" = '{"bool": true}' ] \
  || e2e_fail "the defaults file does not keep the card put away: $(defaults_value "$first" MacCalendarAskDismissed)"
e2e_launch_day first "$first" "$program"
session=$e2e_pid
e2e_a11y_wait first '^[0-9]+ push button \| New event \|' >/dev/null || e2e_fail "the relaunched Day page has no New event"
if e2e_a11y first | grep -q 'Connect your calendar'; then e2e_fail "the card came back after a relaunch"; fi
e2e_quit_cleanly first "$session"

# ---- Two accounts, one holiday in both.
second=$(e2e_home second)
root="$second/data/calendars"
today=$(date +%Y%m%d)
tomorrow=$(date -d tomorrow +%Y%m%d)
stamp=$(date -u +%Y%m%dT%H%M%SZ)
# calendar <account> <title>: an account folder holding one calendar folder.
calendar() {
  mkdir -p "$root/$1/$1-calendar"
  printf '%s' "$2" >"$root/$1/displayname"
  printf '%s' "$2" >"$root/$1/$1-calendar/displayname"
}
# ics <account> <uid> <body lines...>
ics() {
  local account=$1
  shift
  e2e_ics "$root/$account/$account-calendar" "$@"
}
calendar work Work
calendar home Home
for account in work home; do
  ics "$account" holiday BEGIN:VEVENT "UID:holiday-$account" "DTSTAMP:$stamp" "DTSTART;VALUE=DATE:$today" \
    "DTEND;VALUE=DATE:$tomorrow" "SUMMARY:Founders Day" END:VEVENT
done
ics work standup BEGIN:VEVENT UID:standup "DTSTAMP:$stamp" "DTSTART:${today}T090000" "DTEND:${today}T093000" \
  "SUMMARY:Standup" END:VEVENT
ics home piano BEGIN:VEVENT UID:piano "DTSTAMP:$stamp" "DTSTART:${today}T170000" "DTEND:${today}T180000" \
  "SUMMARY:Piano lesson" END:VEVENT

e2e_launch_day tev "$second" "$program" --test-control "$(e2e_control_pipe tev)"
session=$e2e_pid
e2e_allow_calendar tev
e2e_a11y_gone tev 'Connect your calendar' 2 || e2e_fail "the card stayed after access was granted"

e2e_expect_rows tev $'1. Standup\n2. Piano lesson' "with both accounts shown"
holidays() { e2e_a11y tev | grep -cE '\| Founders Day \|' || true; }
e2e_a11y_wait tev '\| Founders Day \|' >/dev/null || e2e_fail "the holiday is not shown"
[ "$(holidays)" = 1 ] || e2e_fail "the holiday shows $(holidays) times, not once"
e2e_shot both-accounts

listed=$(e2e_ask tev calendars "end calendars") || e2e_fail "the calendar list did not answer"
[ "$listed" = $'account Home\ncalendar Home on\naccount Work\ncalendar Work on' ] \
  || e2e_fail "the calendar list reads [$listed]"

# Hiding Work: its event leaves the Day list at once (the notice is immediate).
e2e_control tev "calendar-visible Work off"
e2e_wait_for 10 e2e_answered tev "calendar Work off" || e2e_fail "the Work calendar was not hidden"
e2e_a11y_gone tev '\| 1\. Standup \|' 1 || e2e_fail "the hidden calendar's event stayed on the Day list"
e2e_expect_rows tev '1. Piano lesson' "with Work hidden"
e2e_shot work-hidden
e2e_quit_cleanly tev "$session"
hidden=$(defaults_value "$second" hiddenCalendarIds)
grep -qE '"string": "[0-9a-f]{20}"' <<<"$hidden" || e2e_fail "the defaults file holds no hidden calendar: $hidden"

e2e_launch_day tev "$second" "$program" --test-control "$e2e_work/tev.control"
session=$e2e_pid
e2e_expect_rows tev '1. Piano lesson' "after the relaunch"
e2e_a11y_wait tev '\| Founders Day \|' >/dev/null || e2e_fail "the holiday is not shown after the relaunch"
[ "$(holidays)" = 1 ] || e2e_fail "the holiday shows $(holidays) times after the relaunch"
listed=$(e2e_ask tev calendars "end calendars") || e2e_fail "the calendar list did not answer after the relaunch"
[ "$listed" = $'account Home\ncalendar Home on\naccount Work\ncalendar Work off' ] \
  || e2e_fail "after the relaunch the calendar list reads [$listed]"
e2e_quit_cleanly tev "$session"
e2e_pass

#!/usr/bin/env bash
# First launch on an empty machine: the window is painted and holds the planner on today's
# Day page with its date line (the onboarding flow, not built into this program, is passed as
# a returning person passes it), the store is created, and a termination request quits
# cleanly with the store intact and the person marked onboarded.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin first_launch "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)

e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted first-launch
window=$(e2e_window '^Tev$' 10) || e2e_fail "no visible window named Tev"
read -r width height < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
[ "$width" -ge 700 ] && [ "$height" -ge 540 ] || e2e_fail "the window is ${width}x${height}, under its minimum size"

# The planner on today: the rail's Calendar, the Day page's head "Today" and its date line.
date_line=$(LC_ALL=C date '+%A, %B %-d')
e2e_a11y_wait tev '^[0-9]+ heading \| Today \|' >/dev/null || e2e_fail "the Day page's head is not shown"
e2e_a11y_wait tev "^[0-9]+ push button \\| $date_line \\|" >/dev/null || e2e_fail "the date line does not read $date_line"
e2e_a11y_wait tev '^[0-9]+ push button \| Calendar \|' >/dev/null || e2e_fail "the rail is not shown"
# A first run comes in through the tour, so no tip card: its words stand under the question.
e2e_a11y_wait tev '\| What.s the plan for today\?, Drag and drop your to-dos' >/dev/null || e2e_fail "today's empty plan is not shown"
# Nothing covers the planner: no pop-up, sheet or alert.
tree=$(e2e_a11y tev)
if grep -qE '^[0-9]+ (dialog|alert) ' <<<"$tree"; then e2e_fail "a dialog covers the planner on a first launch"; fi
e2e_shot day-page

e2e_quit_cleanly tev "$tev"

store="$home/data/$bundle/Tev.sqlite"
[ -s "$store" ] || e2e_fail "no store at $store"
[ "$(e2e_sql "$home" "$bundle" 'PRAGMA integrity_check;')" = ok ] || e2e_fail "the store fails its integrity check"
tables=$(e2e_sql "$home" "$bundle" "SELECT count(*) FROM sqlite_master WHERE type = 'table';")
[ "$tables" -gt 0 ] || e2e_fail "the store has no tables"
onboarded=$(e2e_sql "$home" "$bundle" 'SELECT hasCompletedOnboarding FROM CDUserProfile;')
[ "$onboarded" = 1 ] || e2e_fail "the profile is not marked onboarded: [$onboarded]"
e2e_pass

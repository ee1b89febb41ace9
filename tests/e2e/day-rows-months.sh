#!/usr/bin/env bash
# The Day page by mouse: a row dragged by its title reorders the plan and opens nothing, and one
# dropped on a day of the months column moves there; the column's chosen day follows the page
# as it is paged forward and back, and its days holding to-dos read "Has plans", from the first
# to-do on. What is on screen is read through
# the accessibility tree (AT-SPI).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3
e2e_begin day_rows_months "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)
# Day names as the program's English reads them ("Thursday, December 17").
today_name=$(LC_ALL=C date +'%A, %B %-d')
tomorrow_name=$(LC_ALL=C date -d tomorrow +'%A, %B %-d')

selected() { DBUS_SESSION_BUS_ADDRESS=$(cat "$e2e_work/$1.pid.bus") timeout 20 /usr/bin/python3 "$e2e_here/a11y-selected.py"; }
# expect_chosen <day name> <when>: the months column's selected day is that day.
expect_chosen() {
  local deadline=$((SECONDS + 15)) got=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    got=$(selected tev 2>>"$e2e_work/logs/a11y.log" | grep -E '^push button \| [A-Z][a-z]+day, ' || true)
    [[ "$got" == "push button | $1 |"* ]] && return 0
    sleep 0.3
  done
  e2e_fail "the months column's chosen day is [$got], not $1 ($2)"
}

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
expect_chosen "$today_name" "at launch"
e2e_a11y_wait tev "^[0-9]+ push button \\| $today_name \\| Today \\|" >/dev/null \
  || e2e_fail "today has no plans yet, but reads otherwise"

# Three to-dos; the column marks today as holding plans.
e2e_open_new_todo tev
for title in Alpha Beta Gamma; do
  xdotool type --delay 15 "$title"
  xdotool key Return
  e2e_a11y_wait tev "\\| [0-9]\\. $title \\|" >/dev/null || e2e_fail "$title was not added"
done
xdotool key Escape
e2e_a11y_gone tev 'What do you need to do' || e2e_fail "Escape did not close the pop-up"
e2e_expect_rows tev $'1. Alpha\n2. Beta\n3. Gamma' "after typing"
e2e_a11y_wait tev "^[0-9]+ push button \\| $today_name \\| Today, Has plans \\|" >/dev/null \
  || e2e_fail "today does not read as holding plans after adding to-dos"

# Gamma dragged by its title to the top half of Alpha: the plan reorders, no pop-up opens.
# place <row name>: the row's x y w h on screen.
place() {
  local line
  line=$(e2e_a11y_wait tev "^[0-9]+ push button \\| $1 \\|" | head -n1) || e2e_fail "no row $1"
  tr ',' ' ' <<<"${line##*| }"
}
read -r gx gy _ gh <<<"$(place '3\. Gamma')"
read -r _ ay _ _ <<<"$(place '1\. Alpha')"
from_x=$((gx + 90)) from_y=$((gy + gh / 2)) to_y=$((ay + 6))
xdotool mousemove "$from_x" "$from_y" mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove "$from_x" $((from_y + (to_y - from_y) * step / 10))
  sleep 0.05
done
e2e_shot dragging
xdotool mouseup 1
e2e_expect_rows tev $'1. Gamma\n2. Alpha\n3. Beta' "after dragging Gamma above Alpha"
sleep 0.5
! e2e_a11y tev | grep -qE '^[0-9]+ push button \| Close \|' || e2e_fail "the drag opened a pop-up"
e2e_shot dragged

# Beta dragged onto tomorrow in the months column moves there (the column reads the lift's
# drag format).
read -r bx by _ bh <<<"$(place '3\. Beta')"
line=$(e2e_a11y_wait tev "^[0-9]+ push button \\| $tomorrow_name \\|" | head -n1) || e2e_fail "tomorrow is not in the months column"
read -r tx ty tw th <<<"$(tr ',' ' ' <<<"${line##*| }")"
from_x=$((bx + 90)) from_y=$((by + bh / 2)) to_x=$((tx + tw / 2)) to_y=$((ty + th / 2))
xdotool mousemove "$from_x" "$from_y" mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10 11 12; do
  xdotool mousemove $((from_x + (to_x - from_x) * step / 12)) $((from_y + (to_y - from_y) * step / 12))
  sleep 0.05
done
xdotool mouseup 1
e2e_expect_rows tev $'1. Gamma\n2. Alpha' "after dropping Beta on tomorrow"

# Paging forward and back moves the column's chosen day with the page; tomorrow holds Beta.
e2e_a11y_click tev '^[0-9]+ push button \| Next day \|' || e2e_fail "no Next day button"
e2e_a11y_wait tev '^[0-9]+ heading \| Tomorrow \|' >/dev/null || e2e_fail "the page did not turn to tomorrow"
expect_chosen "$tomorrow_name" "after paging forward"
e2e_expect_rows tev '1. Beta' "on tomorrow"
e2e_shot tomorrow
e2e_a11y_click tev '^[0-9]+ push button \| Previous day \|' || e2e_fail "no Previous day button"
e2e_a11y_wait tev '^[0-9]+ heading \| Today \|' >/dev/null || e2e_fail "the page did not turn back to today"
expect_chosen "$today_name" "after paging back"

e2e_quit_cleanly tev "$tev"
e2e_pass

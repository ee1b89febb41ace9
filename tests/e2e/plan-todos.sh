#!/usr/bin/env bash
# To-dos typed through the new-to-do pop-up, in a real window, kept across a relaunch: two
# rows in the order typed, the first completed and brought back by Undo, then Ctrl+Q and a
# relaunch show the same rows, and the store holds them. What is on screen is read through
# the accessibility tree (AT-SPI), as assistive technology reads it.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin plan_todos "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)
today=$(date +%F)

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid

# The head's "New to-do" opens the pop-up over the page; Return makes a to-do and keeps the
# pop-up open for the next, Escape closes it.
e2e_open_new_todo tev
xdotool type --delay 15 "Water the plants"
xdotool key Return
e2e_a11y_wait tev '\| 1\. Water the plants \|' >/dev/null || e2e_fail "the first to-do is not row 1"
xdotool type --delay 15 "Call the bank"
xdotool key Return
e2e_a11y_wait tev '\| 2\. Call the bank \|' >/dev/null || e2e_fail "the second to-do is not row 2"
xdotool key Escape
e2e_a11y_gone tev 'What do you need to do' || e2e_fail "Escape did not close the pop-up"
e2e_expect_rows tev $'1. Water the plants\n2. Call the bank' "after typing"
e2e_shot two-rows

# Completing row 1 marks it done; Undo (Ctrl+Z) opens it again.
e2e_a11y_click tev '\| Complete Water the plants \|' || e2e_fail "row 1 has no completion tile"
e2e_a11y_wait tev '\| Mark Water the plants not done \|' >/dev/null || e2e_fail "row 1 did not complete"
xdotool mousemove 1500 950
e2e_shot row1-done
xdotool key ctrl+z
e2e_a11y_wait tev '\| Complete Water the plants \|' >/dev/null || e2e_fail "Undo did not reopen row 1"
e2e_a11y_wait tev '\| Complete Call the bank \|' >/dev/null || e2e_fail "row 2 changed"
e2e_expect_rows tev $'1. Water the plants\n2. Call the bank' "after Undo"
e2e_shot row1-undone

# Ctrl+Q quits with status 0; the store holds both, dated today, in order, open.
xdotool key ctrl+q
e2e_wait_for 30 bash -c '! kill -0 "$0" 2>/dev/null' "$tev" || e2e_fail "Ctrl+Q did not quit"
status=0
wait "$tev" || status=$?
[ "$status" -eq 0 ] || e2e_fail "the program ended with $status after Ctrl+Q"
stored=$(e2e_sql "$home" "$bundle" "SELECT title || '|' || isCompleted || '|' || date(dueDate + 978307200, 'unixepoch', 'localtime')
  FROM CDTodo WHERE markedAsDeleted = 0 ORDER BY sortOrder;")
[ "$stored" = $'Water the plants|0|'"$today"$'\nCall the bank|0|'"$today" ] || e2e_fail "the store holds [$stored]"

# A relaunch shows the same rows in the same order and state.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_expect_rows tev $'1. Water the plants\n2. Call the bank' "after the relaunch"
e2e_a11y_wait tev '\| Complete Water the plants \|' >/dev/null || e2e_fail "row 1 is not open after the relaunch"
e2e_a11y_wait tev '\| Complete Call the bank \|' >/dev/null || e2e_fail "row 2 is not open after the relaunch"
e2e_shot relaunched-rows
e2e_quit_cleanly tev "$tev"
e2e_pass

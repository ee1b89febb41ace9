#!/usr/bin/env bash
# The Day page by keyboard alone, the focused object read through the accessibility tree as
# assistive technology reads it: Ctrl+N opens the new-to-do pop-up on its name field, typed
# lines become to-dos, Escape closes it and the keyboard is back on the list; arrows choose a
# row, Return opens its pop-up with the keyboard on the card (not a field, not the head) and
# Escape closes it, back on the list; Delete deletes the chosen row and Ctrl+Z brings it back.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3
e2e_begin keyboard_day "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
window=$(e2e_window '^Tev$') || e2e_fail "no main window"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
e2e_expect_focus tev '^[0-9]+ list \|' "at launch"

xdotool key ctrl+n
e2e_expect_focus tev '^[0-9]+ text \| What do you need to do\? \|' "in the new-to-do pop-up"
xdotool type --delay 15 "Water the plants"
xdotool key Return
e2e_a11y_wait tev '\| 1\. Water the plants \|' >/dev/null || e2e_fail "Return did not make the first to-do"
xdotool type --delay 15 "Call the bank"
xdotool key Return
e2e_a11y_wait tev '\| 2\. Call the bank \|' >/dev/null || e2e_fail "Return did not make the second to-do"
xdotool key Escape
e2e_a11y_gone tev 'What do you need to do' || e2e_fail "Escape did not close the new-to-do pop-up"
e2e_expect_focus tev '^[0-9]+ list \|' "after the new-to-do pop-up closed"
e2e_shot made-two

# Arrows choose a row; Return opens it, the keyboard on the card; Escape closes it.
xdotool key Down
xdotool key Down
xdotool key Up
xdotool key Return
e2e_a11y_wait tev '\| Delete to-do \|' >/dev/null || e2e_fail "Return did not open the chosen to-do"
e2e_shot opened
focused=$(e2e_a11y_focused tev | head -n1)
grep -qE 'push button \| (Previous day|Next day|Today|.*[0-9]{4}.*) \|' <<<"$focused" && e2e_fail "the open pop-up left the keyboard on the head ($focused)"
grep -qE '^[0-9]+ list \|' <<<"$focused" && e2e_fail "the open pop-up left the keyboard on the list"
[ -n "$focused" ] || e2e_fail "nothing holds the keyboard in the open pop-up"
xdotool key Escape
e2e_a11y_gone tev '\| Delete to-do \|' || e2e_fail "Escape did not close the to-do's pop-up"
e2e_expect_focus tev '^[0-9]+ list \|' "after the to-do's pop-up closed"

# Delete deletes the chosen row (the first); Ctrl+Z brings it back.
xdotool key Delete
e2e_expect_rows tev $'1. Call the bank' "after Delete"
xdotool key ctrl+z
e2e_expect_rows tev $'1. Water the plants\n2. Call the bank' "after Undo"
e2e_shot undone

e2e_quit_cleanly tev "$tev"
e2e_pass

#!/usr/bin/env bash
# Quitting with a pop-up open: with an existing to-do's pop-up open and unchanged, Ctrl+Q (and
# a termination request) quits at once with status 0; with words typed into a new to-do's
# pop-up, Ctrl+Q asks "Quit without saving?", Cancel (Escape) keeps the program and the words, and
# "Quit Anyway" quits with status 0 without storing them.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4 portal=$5
e2e_begin quit_guard "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)

# Ends within $2 seconds with status 0, else fails naming $3.
ends_cleanly() {
  e2e_wait_for "$2" bash -c '! kill -0 "$0" 2>/dev/null' "$1" || e2e_fail "the program did not end ($3)"
  local status=0
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || e2e_fail "the program ended with $status ($3)"
}
open_first_todo() {
  e2e_a11y_click tev '^[0-9]+ push button \| 1\. Keep me \|' || e2e_fail "no row to open"
  xdotool key Return
  e2e_a11y_wait tev '\| Delete to-do \|' >/dev/null || e2e_fail "the to-do's pop-up did not open"
}

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_open_new_todo tev
xdotool type --delay 15 "Keep me"
xdotool key Return Escape
e2e_expect_rows tev '1. Keep me' "after making the to-do"

# A quiet pop-up: Ctrl+Q quits at once.
open_first_todo
e2e_shot quiet-popup
xdotool key ctrl+q
ends_cleanly "$tev" 5 "Ctrl+Q with a quiet pop-up"

# A quiet pop-up: a termination request quits at once too.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
open_first_todo
kill -TERM "$(e2e_program_pid tev)"
ends_cleanly "$tev" 5 "a termination request with a quiet pop-up"

# Typed words: Ctrl+Q asks; Cancel keeps the program and the words.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted with-words
e2e_a11y_wait tev '^[0-9]+ heading \| Today \|' >/dev/null || e2e_fail "the Day page is not shown"
e2e_open_new_todo tev
xdotool type --delay 15 "Unsaved words"
xdotool key ctrl+q
e2e_a11y_wait tev '\| Quit without saving\? \|' >/dev/null || e2e_fail "Ctrl+Q with typed words did not ask"
e2e_shot asks
xdotool key Escape # the question's Cancel
e2e_a11y_gone tev 'Quit without saving' || e2e_fail "Escape (Cancel) did not close the question"
kill -0 "$tev" 2>/dev/null || e2e_fail "Cancel did not keep the program"
e2e_a11y_wait tev '^[0-9]+ text \| What do you need to do\? \|' >/dev/null || e2e_fail "Cancel closed the pop-up"

# Asked again, "Quit Anyway" quits with status 0; the words were not stored. (Without a window
# manager nothing gives the window the keyboard back after the question: the scenario does.)
# The question wears the window's appearance: with the desktop turned dark (a stand-in for the
# appearance portal on the program's session bus) its paper is dark too.
window=$(e2e_window '^Tev$') || e2e_fail "no main window"
e2e_dark_portal tev "$portal"
xdotool windowfocus --sync "$window"
xdotool key ctrl+q
e2e_a11y_wait tev '\| Quit without saving\? \|' >/dev/null || e2e_fail "Ctrl+Q did not ask in the dark"
question=$(xdotool search --onlyvisible --name '^Quit without saving\?$' | head -n 1) || true
[ -n "$question" ] || e2e_fail "the question is no window of its own"
eval "$(xdotool getwindowgeometry --shell "$question")"
e2e_shot asks-dark
grey=$(convert "$e2e_work/shots/asks-dark.png" -crop "$((WIDTH - 8))x6+$((X + 4))+$((Y + HEIGHT - 8))" +repage \
  -colorspace Gray -format '%[fx:mean]' info:)
awk -v g="$grey" 'BEGIN { exit !(g < 0.35) }' || e2e_fail "the question's paper stayed light in the dark ($grey)"
xdotool key Escape
e2e_a11y_gone tev 'Quit without saving' || e2e_fail "Escape (Cancel) did not close the dark question"
echo 2 >&7
sleep 1
exec 7>&-
xdotool windowfocus --sync "$window"
xdotool key ctrl+q
e2e_a11y_click tev '^[0-9]+ push button \| Quit Anyway \|' || e2e_fail "Ctrl+Q did not ask again"
ends_cleanly "$tev" 10 "Quit Anyway"
stored=$(e2e_sql "$home" "$bundle" "SELECT group_concat(title, '|') FROM CDTodo WHERE markedAsDeleted = 0;")
[ "$stored" = "Keep me" ] || e2e_fail "the store holds [$stored]"
e2e_pass

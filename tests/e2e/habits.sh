#!/usr/bin/env bash
# The Habits page as a person meets it: the rail's "Habits" shows an empty list; Ctrl+N opens
# the quit-habit editor, a name and Return start the habit, whose card reads 0 days; a click
# opens its pop-up, where "Add why you’re quitting" hands over to the writing card and back,
# and "Start over" to the start-over card (Return, words, Ctrl+Return) and back with the two
# tries. Quit, the store holds the reason and one slip with its words; a relaunch shows the
# same card and tries. What is on screen is read through the accessibility tree (AT-SPI).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin habits "$artifacts"
e2e_start_x 1600x1000
e2e_planner_session
e2e_noon_zone
home=$(e2e_home home)

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid

# The rail's "Habits" shows the empty Habits tab.
e2e_a11y_click tev '^[0-9]+ push button \| Habits \|' || e2e_fail "the rail has no Habits item"
e2e_a11y_wait tev '\| What do you want to quit\? \|' >/dev/null || e2e_fail "the empty Habits tab is not shown"
e2e_shot empty

# Ctrl+N opens the editor; a name and Return start the habit.
xdotool key ctrl+n
e2e_a11y_wait tev '\| What are you quitting\? \|' >/dev/null || e2e_fail "Ctrl+N did not open the editor"
e2e_shot editor
xdotool type --delay 20 "Late-night snacks"
xdotool key Return
e2e_a11y_gone tev '\| What are you quitting\? \|' || e2e_fail "Return did not start the habit"
card='^[0-9]+ push button \| Late-night snacks, 0 days'
e2e_a11y_wait tev "$card" >/dev/null || e2e_fail "no card of Late-night snacks reading 0 days"
e2e_shot card

# A click opens the pop-up; "Add why you’re quitting" hands over to the writing card.
e2e_a11y_click tev "$card" || e2e_fail "the card cannot be clicked"
e2e_a11y_click tev '^[0-9]+ push button \| Add why you’re quitting \|' || e2e_fail "the pop-up has no Add why you’re quitting"
e2e_a11y_wait tev '\| Why are you quitting\? \|' >/dev/null || e2e_fail "the writing card did not open"
sleep 0.5
xdotool type --delay 20 "Sleep better"
xdotool key ctrl+Return
e2e_a11y_wait tev '\| Sleep better \|' >/dev/null || e2e_fail "the pop-up did not come back with the reason"
e2e_shot reason

# "Start over" closes the pop-up and opens the start-over card: Return ("Just now", Next),
# the words, Ctrl+Return; the pop-up comes back with the two tries.
e2e_a11y_click tev '^[0-9]+ push button \| Start over \|' || e2e_fail "the pop-up has no Start over"
e2e_a11y_wait tev '\| Start over\? \|' >/dev/null || e2e_fail "the start-over card did not open"
sleep 0.5
xdotool key Return
e2e_a11y_wait tev '\| What will help next time\? \|' >/dev/null || e2e_fail "Return did not go on to the words"
sleep 0.5
xdotool type --delay 20 "Eat dinner earlier"
xdotool key ctrl+Return
tries() {
  e2e_a11y_wait tev '\| Try 2 · 0 days so far' >/dev/null || e2e_fail "no current try 2 ($1)"
  e2e_a11y_wait tev '\| Try 1 · 0 days.Eat dinner earlier' >/dev/null || e2e_fail "no try 1 with its words ($1)"
}
tries "after the start over"
e2e_shot tries
xdotool key Escape
e2e_a11y_gone tev '\| Try 2 · 0 days so far' || e2e_fail "Escape did not close the pop-up"
e2e_quit_cleanly tev "$tev"

# The store holds the habit, its reason and one slip with its words.
row=$(e2e_sql "$home" "$bundle" "SELECT title || '|' || isArchived || '|' || markedAsDeleted FROM CDHabit;")
[ "$row" = "Late-night snacks|0|0" ] || e2e_fail "the habit is stored as [$row]"
quit=$(e2e_sql "$home" "$bundle" "SELECT CAST(quitJSON AS TEXT) FROM CDHabit WHERE title = 'Late-night snacks';")
grep -q 'Sleep better' <<<"$quit" || e2e_fail "the reason is not stored: [$quit]"
[ "$(grep -o 'Eat dinner earlier' <<<"$quit" | wc -l)" = 1 ] || e2e_fail "the slip's words are not stored once: [$quit]"

# A relaunch lists the card, and its pop-up shows the same tries.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_a11y_click tev '^[0-9]+ push button \| Habits \|' || e2e_fail "the rail has no Habits item after the relaunch"
e2e_a11y_click tev "$card" || e2e_fail "the card is not listed after the relaunch"
tries "after the relaunch"
e2e_shot relaunched
e2e_quit_cleanly tev "$tev"
e2e_pass

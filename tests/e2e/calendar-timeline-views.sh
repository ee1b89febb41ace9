#!/usr/bin/env bash
# The Timeline page walked as a new person meets it, in a real window on a 1920x1080 screen:
# reached by Ctrl+Alt+4, the wheel holds the keyboard; Down turns it to tomorrow and the
# "Go to Today" pill comes, which Tab reaches from the search field; Escape brings the wheel
# home (the pill goes), Escape again puts the keyboard in the day's list and Escape there gives
# it back to the wheel. The head's "Next day" turns the page. At 1920x1080, 1366x768 and 900x600
# one heading, the wheel and the search field show. The desktop turns dark while the page is up
# and the panel follows (words typed into its search field in light ink), and back to light. The new-to-do pop-up opened from the wheel returns
# the keyboard to it; the program quits cleanly with the Go to Date… pop-up open.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 portal=$5
e2e_begin calendar_timeline_views "$artifacts"
e2e_start_x 1920x1080
e2e_planner_session
home=$(e2e_home home)

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
window=$(e2e_window '^Tev$') || e2e_fail "no main window"
xdotool windowmove "$window" 0 0 windowsize "$window" 1600 1000
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

# Exactly one page heading showing, reading $1, else fail naming $2.
one_heading() { e2e_one_heading tev 'Today|Tomorrow|Yesterday|In [0-9]+ days' "$@"; }
wheel='^[0-9]+ slider \| Timeline \|'
pill='^[0-9]+ push button \| Go to Today \|'

# By the keyboard: Ctrl+Alt+4 opens the Timeline with the wheel holding the keyboard.
xdotool key ctrl+alt+4
one_heading Today "on arrival"
e2e_expect_focus tev "$wheel" "on arrival"
e2e_a11y_gone tev "$pill" 5 || e2e_fail "the Go to Today pill shows on today"
e2e_shot arrived
xdotool key Down
one_heading Tomorrow "after Down"
e2e_a11y_wait tev "$pill" >/dev/null || e2e_fail "the Go to Today pill did not come off today"
# The pill is in the Tab order after the search field.
e2e_a11y_click tev '^[0-9]+ text \| Search the timeline \|' || e2e_fail "no search field"
e2e_expect_focus tev '^[0-9]+ text \| Search the timeline \|' "a click in the search field"
xdotool key Tab
e2e_expect_focus tev "$pill" "Tab from the search field"
xdotool key shift+Tab
e2e_expect_focus tev '^[0-9]+ text \| Search the timeline \|' "Shift+Tab back"
xdotool key Escape
e2e_expect_focus tev "$wheel" "Escape in the empty search field"
# Escape: home (the pill goes), then into the day's list, and back to the wheel.
xdotool key Escape
one_heading Today "after Escape on the wheel"
e2e_a11y_gone tev "$pill" || e2e_fail "the Go to Today pill stayed on today"
xdotool key Escape
e2e_expect_focus tev '^[0-9]+ list \|' "Escape on the wheel at home"
xdotool key Escape
e2e_expect_focus tev "$wheel" "Escape in the day's list"

# The head's forward chevron turns the page.
e2e_a11y_click tev '^[0-9]+ push button \| Next day \|' || e2e_fail "no Next day button"
one_heading Tomorrow "after Next day"
e2e_a11y_click tev "$pill" || e2e_fail "no Go to Today pill to press"
one_heading Today "after the pill"
e2e_expect_focus tev "$wheel" "after the pill"

# Three window sizes: one heading, the wheel and the search field in each.
for size in 1920x1080 1366x768 900x600; do
  xdotool windowmove "$window" 0 0 windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 1
  one_heading Today "at $size"
  e2e_a11y_wait tev "$wheel" >/dev/null || e2e_fail "no wheel at $size"
  e2e_a11y_wait tev '^[0-9]+ text \| Search the timeline \|' >/dev/null || e2e_fail "no search field at $size"
  e2e_shot "timeline-$size"
done
xdotool windowsize "$window" 1600 1000
sleep 0.5

# The mean grey (0 to 1) of the wheel's part of the screen, saved as <name>.png.
wheel_grey() {
  local line x y w h
  line=$(e2e_a11y_wait tev "$wheel" | head -n1)
  IFS=, read -r x y w h <<<"${line##*| }"
  xdotool mousemove 5 500
  sleep 0.3
  e2e_shot "$1"
  convert "$e2e_work/shots/$1.png" -crop "${w}x${h}+$x+$y" +repage -colorspace Gray -format '%[fx:mean]' info:
}
grey_is() {
  local grey
  grey=$(wheel_grey "$1")
  awk -v g="$grey" "BEGIN { exit !(g $2) }" || e2e_fail "$3 (mean grey of the wheel: $grey)"
}
grey_is light-before '> 0.6' "the wheel does not stand on light paper"
e2e_dark_portal tev "$portal"
grey_is dark-after-portal '< 0.4' "the wheel did not turn dark with the desktop"
xdotool key Down
one_heading Tomorrow "Down on the dark page"
e2e_shot dark-tomorrow
# Words typed into the search field on the dark page are drawn in light ink.
line=$(e2e_a11y_wait tev '^[0-9]+ text \| Search the timeline \|' | head -n1) || e2e_fail "no search field on the dark page"
IFS=, read -r x y w h <<<"${line##*| }"
xdotool mousemove $((x + 10)) $((y + h / 2)) click 1
xdotool type --delay 15 "MMMM"
sleep 0.8
e2e_shot dark-search
brightest=$(convert "$e2e_work/shots/dark-search.png" -crop "$((w < 120 ? w : 120))x${h}+$x+$y" +repage -colorspace Gray -format '%[fx:maxima]' info:)
awk -v g="$brightest" 'BEGIN { exit !(g > 0.7) }' || e2e_fail "the words typed on the dark page are not light (brightest grey $brightest)"
xdotool key Escape
e2e_expect_focus tev "$wheel" "Escape in the dark search field"
echo 2 >&7
sleep 1.5
grey_is light-again '> 0.6' "the wheel did not follow the switch back to light"

# The new-to-do pop-up from the wheel gives the keyboard back to it.
e2e_expect_focus tev "$wheel" "before the pop-up"
xdotool key ctrl+n
e2e_expect_focus tev '^[0-9]+ text \| What do you need to do\? \|' "in the new-to-do pop-up"
xdotool key Escape
e2e_a11y_gone tev 'What do you need to do' || e2e_fail "Escape did not close the pop-up"
e2e_expect_focus tev "$wheel" "after the pop-up closed"

# Quitting with the Go to Date… pop-up open ends cleanly.
xdotool key alt+g
e2e_a11y_click tev '^[0-9]+ menu item \| Go to Date… \|' || e2e_fail "the Go menu has no Go to Date…"
sleep 1
e2e_shot go-to-date
e2e_quit_cleanly tev "$tev"
e2e_pass

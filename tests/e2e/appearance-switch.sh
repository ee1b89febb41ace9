#!/usr/bin/env bash
# The desktop switched to dark while the program runs, by a portal that comes up only after
# the program started (a stand-in for the appearance portal on the program's own session
# bus): the to-do pop-up opened before the switch turns dark, and the words typed into its
# name field are drawn in light ink on it; switched back to light, dark ink on light paper.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 portal=$5
e2e_begin appearance "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid

e2e_open_new_todo tev
xdotool type --delay 15 "MMMMMMMM"
e2e_a11y_wait tev '^[0-9]+ text \| What do you need to do\? \|' >/dev/null

# The lightest and darkest grey (0 to 1) and the mean of the name field's first line.
field_greys() {
  local line x y w h
  line=$(e2e_a11y_wait tev '^[0-9]+ text \| What do you need to do\? \|' | head -n1)
  IFS=, read -r x y w h <<<"${line##*| }"
  xdotool mousemove 5 5
  sleep 0.3
  e2e_shot "$1"
  convert "$e2e_work/shots/$1.png" -crop "$((w < 260 ? w : 260))x$((h < 30 ? h : 30))+$x+$y" +repage -colorspace Gray \
    -format '%[fx:minima] %[fx:maxima] %[fx:mean]' info:
}
# e2e_greys_are <name> <awk condition on min, max, mean> <what>
greys_are() {
  local greys
  greys=$(field_greys "$1")
  awk -v g="$greys" "BEGIN { split(g, v, \" \"); min = v[1]; max = v[2]; mean = v[3]; exit !($2) }" \
    || e2e_fail "$3 (greys of the name field: $greys)"
}
greys_are light-before 'mean > 0.6 && min < 0.35' "the light pop-up does not show dark words on light paper"

# The portal comes up dark: the program reads it and every window, the open pop-up and its
# field included, turns dark.
e2e_dark_portal tev "$portal"
greys_are dark-after-portal 'mean < 0.4 && max > 0.7' "the typed words are not light ink on a dark card after the portal came up dark"

# The portal switches to light and back to dark while running.
echo 2 >&7
sleep 1.5
greys_are light-again 'mean > 0.6 && min < 0.35' "the pop-up did not follow the switch to light"
echo 1 >&7
sleep 1.5
greys_are dark-again 'mean < 0.4 && max > 0.7' "the pop-up did not follow the switch to dark"

# The pop-up's words are still there; Escape leaves it (a new to-do's words ask nothing there).
e2e_a11y_wait tev '^[0-9]+ text \| What do you need to do\? \|' >/dev/null || e2e_fail "the pop-up went away"
exec 7>&-
xdotool key Escape
e2e_a11y_gone tev 'What do you need to do' || e2e_fail "Escape did not close the pop-up"
e2e_quit_cleanly tev "$tev"
e2e_pass

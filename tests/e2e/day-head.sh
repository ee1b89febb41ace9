#!/usr/bin/env bash
# The Day page's head through paging and resizing, in a real window on a 1920x1080 screen: at
# 1920x1080, 1366x768 and 900x600 the page goes a day forward and back, and each time exactly
# one page heading is in the accessibility tree and the head looks as it did before the
# paging (no stale head drawn under or over the new one, no second row of controls).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3
e2e_begin day_head "$artifacts"
e2e_start_x 1920x1080
e2e_planner_session
home=$(e2e_home home)

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
window=$(e2e_window '^Tev$') || e2e_fail "no main window"

# The page headings (the title's words) showing now, one per line.
headings() { e2e_headings tev 'Today|Tomorrow|Yesterday'; }
# Exactly one of them, reading $1, else fail naming $2.
one_heading() { e2e_one_heading tev 'Today|Tomorrow|Yesterday' "$@"; }
# The head's band of the screen: the window's width, from its top to 120 points below the
# heading's top, saved as <name>.png.
head_shot() {
  local line x y w h
  line=$(headings | head -n1)
  IFS=, read -r x y w h <<<"${line##*| }"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH - 5)) $((Y + HEIGHT - 5))
  sleep 0.5
  e2e_shot "$1-screen"
  convert "$e2e_work/shots/$1-screen.png" -crop "${WIDTH}x$((y - Y + 120))+$X+$Y" +repage "$e2e_work/shots/$1.png"
}

for size in 1920x1080 1366x768 900x600; do
  xdotool windowmove "$window" 0 0 windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 1
  one_heading Today "at $size"
  head_shot "head-$size-before"
  e2e_a11y_click tev '^[0-9]+ push button \| Next day \|' || e2e_fail "no Next day button at $size"
  one_heading Tomorrow "a day forward at $size"
  e2e_a11y_click tev '^[0-9]+ push button \| Previous day \|' || e2e_fail "no Previous day button at $size"
  one_heading Today "back at $size"
  head_shot "head-$size-after"
  # The head after the paging is the head before it, pixel for pixel but for antialiasing.
  differing=$(compare -metric AE -fuzz 8% "$e2e_work/shots/head-$size-before.png" \
    "$e2e_work/shots/head-$size-after.png" null: 2>&1 || true)
  [ "${differing%% *}" -lt 40 ] 2>/dev/null || e2e_fail "the head differs after paging at $size ($differing pixels)"
done

# Shrinking and growing again without paging also leaves one head.
xdotool windowsize "$window" 900 600
sleep 0.5
xdotool windowsize "$window" 1920 1080
sleep 1
one_heading Today "after shrinking and growing"
e2e_shot grown-again

e2e_quit_cleanly tev "$tev"
e2e_pass

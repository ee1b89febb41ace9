#!/usr/bin/env bash
# The Goals page walked as a new person would, on a 1920x1080 screen: reached by Ctrl+3 with
# the keyboard on the list; Tab from the list to what is beside it and Shift+Tab back to the
# head; arrows, Return to the editor, Escape back to the list, Ctrl+N and Escape likewise; the
# window at 1920x1080, 1366x768 and 900x600 (the page beside the list only where it fits); in
# the narrow window a click on a card opens its card while a drag from it opens nothing; the
# desktop turning dark and light while the page shows; and a termination request with the card
# open, after which a relaunch finds the store as it was.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4 portal=$5
e2e_begin goals_views "$artifacts"
e2e_start_x 1920x1080
e2e_planner_session
home=$(e2e_home home)

# An install that came in straight onto the page: the goals column shows its tip card.
e2e_front_door "$home" "$bundle" page
e2e_launch_day tev "$home" "$build_dir/TevMac"
e2e_quit_cleanly tev "$e2e_pid"
now=$(( $(date +%s) - 978307200 ))
created=$(e2e_day_seconds -3)
e2e_sql_write "$home" "$bundle" "
  INSERT INTO CDGoal (id, title, kind, eventDate, createdAt, lastModified, isCompleted, completedAt)
  VALUES (X'1A2B3C4D00014000800000000000A001', 'Run 10k', 'goal', $(e2e_day_seconds +12), $created, $now, 0, NULL),
         (X'1A2B3C4D00054000800000000000A005', 'Learn to swim', 'goal', $(e2e_day_seconds +40), $created, $now, 0, NULL),
         (X'1A2B3C4D00024000800000000000A002', 'Concert', 'countdown', $(e2e_day_seconds +30), $created, $now, 0, NULL),
         (X'1A2B3C4D00034000800000000000A003', 'Paint the fence', 'goal', $(e2e_day_seconds -9), $created, $now, 1, $(e2e_day_seconds -7));"
stored() { e2e_sql "$home" "$bundle" "SELECT hex(id) || '|' || title || '|' || lastModified || '|' || isCompleted FROM CDGoal ORDER BY title;"; }
before=$(stored)

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
window=$(e2e_window '^Tev$') || e2e_fail "no main window"
xdotool windowmove "$window" 0 0 windowsize "$window" 1920 1080
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5

# ---- Keyboard alone. Ctrl+3 shows the Goals page with the keyboard on its list.
list='^[0-9]+ panel \| Goals \|'
xdotool key ctrl+3
e2e_a11y_wait tev '^[0-9]+ heading \| Goals \|' >/dev/null || e2e_fail "Ctrl+3 did not show the Goals page"
e2e_expect_focus tev "$list" "after Ctrl+3"
# Shift+Tab goes back to the head's actions, Tab forward again to the list, then on to the tip's
# close and to the notes of the goal beside the list.
xdotool key shift+Tab
e2e_expect_focus tev '^[0-9]+ push button \| New goal \|' "Shift+Tab from the list"
xdotool key shift+Tab
e2e_expect_focus tev '^[0-9]+ push button \| New countdown \|' "Shift+Tab from New goal"
xdotool key Tab Tab
e2e_expect_focus tev "$list" "Tab back from the head"
xdotool key Tab
e2e_expect_focus tev '^[0-9]+ push button \| Dismiss tip \|' "Tab from the list"
xdotool key Tab
e2e_expect_focus tev '^[0-9]+ text \| Write a note… \|' "Tab to the page beside the list"
# The notes take Tab as words; Ctrl+Tab leaves them for the page's buttons.
xdotool key ctrl+Tab
e2e_expect_focus tev '^[0-9]+ push button \| (Save note|Edit goal|Complete goal) \|' "Ctrl+Tab out of the notes"
e2e_shot keys-tab
# Back on the list (a click on the column's name keeps the column and takes the keyboard there):
# Down chooses the second goal, its page stands beside; Return opens its editor; Escape closes it
# with the keyboard back on the list.
e2e_a11y_click tev '^1[0-9] push button \| Goals \|' || e2e_fail "no column name Goals"
e2e_expect_focus tev "$list" "after picking the Goals column"
xdotool key Down
e2e_a11y_wait tev '^[0-9]+ heading \| Learn to swim \|' >/dev/null || e2e_fail "Down did not choose Learn to swim"
xdotool key Return
e2e_a11y_wait tev '^[0-9]+ heading \| When will you do it\? \|' >/dev/null || e2e_fail "Return did not open the editor"
e2e_shot keys-editor
xdotool key Escape
e2e_a11y_gone tev 'When will you do it' || e2e_fail "Escape did not close the editor"
e2e_expect_focus tev "$list" "after the editor closed"
xdotool key ctrl+n
e2e_expect_focus tev '^[0-9]+ text \| What do you want to do\? \|' "in the new goal's editor"
xdotool key Escape
e2e_a11y_gone tev 'What do you want to do' || e2e_fail "Escape did not close the new goal's editor"
e2e_expect_focus tev "$list" "after the new goal's editor closed"

# ---- Three window sizes: the head, the column and (where it fits) the page beside the list.
for size in 1920x1080 1366x768 900x600; do
  xdotool windowmove "$window" 0 0 windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 1
  e2e_a11y_wait tev '^[0-9]+ push button \| Learn to swim, 40 days, ' >/dev/null || e2e_fail "no card of Learn to swim at $size"
  e2e_a11y_wait tev '^[0-9]+ push button \| New goal \|' >/dev/null || e2e_fail "no New goal in the head at $size"
  e2e_a11y_wait tev '^[0-9]+ push button \| Completed goals \|' >/dev/null || e2e_fail "no History switch at $size"
  xdotool mousemove 5 5
  e2e_shot "size-$size"
done
# 900 wide has no room beside the list.
e2e_a11y_gone tev '^[0-9]+ push button \| Edit goal \|' 5 || e2e_fail "the goal's page stands beside the list at 900x600"

# ---- Press versus drag, in the narrow window: a drag from a card opens nothing; a click opens
# the card.
line=$(e2e_a11y_wait tev '^[0-9]+ push button \| Run 10k, 12 days, ' | head -n1) || e2e_fail "no card of Run 10k"
IFS=, read -r x y w h <<<"${line##*| }"
e2e_drag $((x + w / 2)) $((y + h / 2)) $((x + w / 2)) $((y + h / 2 + 60))
sleep 1
e2e_a11y_gone tev '\| 12 days left \|' 2 || e2e_fail "a drag from the card opened it"
e2e_a11y_click tev '^[0-9]+ push button \| Run 10k, 12 days, ' || e2e_fail "no card of Run 10k to click"
e2e_a11y_wait tev '\| 12 days left \|' >/dev/null || e2e_fail "a click did not open the card"
e2e_shot narrow-card
xdotool key Escape
e2e_a11y_gone tev '\| 12 days left \|' || e2e_fail "Escape did not close the card"
e2e_expect_focus tev "$list" "after the card closed"

# ---- The desktop turns dark, then light, while the page shows (a stand-in for the appearance
# portal on the program's session bus): the page's paper follows.
xdotool windowsize "$window" 1366 768
sleep 1
# The mean grey (0 to 1) of a blank stretch of the page under its head.
paper_grey() {
  xdotool mousemove 5 5
  sleep 0.3
  e2e_shot "$1"
  convert "$e2e_work/shots/$1.png" -crop 200x40+300+700 +repage -colorspace Gray -format '%[fx:mean]' info:
}
light=$(paper_grey appearance-light)
e2e_dark_portal tev "$portal"
dark=$(paper_grey appearance-dark)
echo 2 >&7
sleep 1.5
light_again=$(paper_grey appearance-light-again)
exec 7>&-
awk -v l="$light" -v d="$dark" -v a="$light_again" 'BEGIN { exit !(l > 0.6 && d < 0.35 && a > 0.6) }' \
  || e2e_fail "the page did not follow the appearance (light $light, dark $dark, light again $light_again)"

# ---- A termination request with the card open quits at once (nothing unsaved); the relaunch
# finds the goals as they were.
e2e_a11y_click tev '^[0-9]+ push button \| Run 10k, 12 days, ' || e2e_fail "no card of Run 10k before quitting"
e2e_a11y_wait tev '\| 12 days left \|' >/dev/null || e2e_fail "the card did not open before quitting"
e2e_quit_cleanly tev "$tev"
[ "$(stored)" = "$before" ] || e2e_fail "the goals changed: [$(stored)]"
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_a11y_wait tev '^[0-9]+ push button \| Run 10k, 12 days, ' >/dev/null || e2e_fail "the relaunch is not on the Goals page"
e2e_quit_cleanly tev "$tev"
e2e_pass

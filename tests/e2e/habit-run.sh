#!/usr/bin/env bash
# A habit to build is a repeating to-do: "Stretch" set to every day by the weekday picker's
# pill (by mouse), completed, shows its run mark; "Read" set to weekdays by keys alone in the
# same picker. Ctrl+Q; the store holds both schedules and today's check-in; a relaunch shows
# the run again. What is on screen is read through the accessibility tree (AT-SPI) and the
# run mark in the screenshots (it is hidden from assistive technology, which hears the run in
# the row's value).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin habit_run "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)
today=$(date +%F)

# The trailing end of a plan row in a screenshot: how many of its pixels differ from the
# paper at its left edge (the run mark stands there; an empty end has none).
mark_ink() {
  local shot=$1 line=$2 x y w h
  IFS=, read -r x y w h <<<"${line##*| }"
  convert "$shot" -crop "60x${h}+$((x + w - 70))+${y}" +repage -colorspace Gray -threshold 50% \
    -format '%[fx:mean]' info: 2>>"$e2e_work/logs/convert.log"
}

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid

# "Stretch", every day: the Repeat row's chip opens the tray, the picker's pill sets the days.
e2e_open_new_todo tev
xdotool type --delay 15 "Stretch"
e2e_a11y_click tev '^[0-9]+ push button \| Repeat ' || e2e_fail "no Repeat chip in the pop-up"
e2e_a11y_wait tev '^[0-9]+ [a-z ]+ \| Which days\? \|' >/dev/null || e2e_fail "the tray shows no weekday picker"
e2e_shot tray-open
e2e_a11y_click tev '^[0-9]+ push button \| Every day \|' || e2e_fail "no Every day pill"
e2e_a11y_wait tev '^[0-9]+ [a-z ]+ \| Every day \| .*\| [0-9]+,' >/dev/null || e2e_fail "the picker does not read Every day"
e2e_a11y_wait tev '^[0-9]+ push button \| Repeat Every day \|' >/dev/null || e2e_fail "the chip does not read Every day"
e2e_shot every-day
e2e_a11y_click tev '^[0-9]+ text \| What do you need to do\? \|' || e2e_fail "no name field"
xdotool key Return
e2e_a11y_wait tev '\| 1\. Stretch \|' >/dev/null || e2e_fail "Stretch is not row 1"
xdotool key Escape
e2e_a11y_gone tev 'What do you need to do' || e2e_fail "Escape did not close the pop-up"

# Today's check-in: the tile completes the row; its run mark counts the day.
row=$(e2e_a11y_wait tev '^[0-9]+ push button \| 1\. Stretch \|' | head -n1)
xdotool mousemove 1500 950
e2e_shot before-check-in
before=$(mark_ink "$e2e_work/shots/before-check-in.png" "$row")
e2e_a11y_click tev '\| Complete Stretch \|' || e2e_fail "Stretch has no completion tile"
e2e_a11y_wait tev '\| Mark Stretch not done \|' >/dev/null || e2e_fail "Stretch did not complete"
xdotool mousemove 1500 950
sleep 1
e2e_shot checked-in
after=$(mark_ink "$e2e_work/shots/checked-in.png" "$row")
awk -v a="$after" 'BEGIN { exit !(a > 0) }' || e2e_fail "no run mark stands at the row's end"
[ "$before" != "$after" ] || e2e_fail "the run mark did not change with the check-in ($before)"

# "Read", weekdays, by keys alone: Tab to the Repeat chip, Space opens the tray, Tab to the
# picker, Up to the pills, Right to "Weekdays", Space applies it.
e2e_open_new_todo tev
xdotool type --delay 15 "Read"
tabs=0
until e2e_a11y_focused tev 2>>"$e2e_work/logs/a11y.log" | grep -qE '\| Repeat '; do
  tabs=$((tabs + 1))
  [ "$tabs" -le 12 ] || e2e_fail "Tab never reached the Repeat chip"
  xdotool key Tab
done
xdotool key space
e2e_a11y_wait tev '^[0-9]+ [a-z ]+ \| Which days\? \|' >/dev/null || e2e_fail "Space did not open the tray"
xdotool key Tab
sleep 0.5
xdotool key Up Right space
e2e_a11y_wait tev '^[0-9]+ [a-z ]+ \| On weekdays \|' >/dev/null || e2e_fail "the keys did not choose weekdays"
e2e_shot read-weekdays

# The picker in the pop-up at the three window sizes: wholly inside the window each time.
window=$(e2e_window '^Tev$') || e2e_fail "no main window"
for size in 1920x1080 1366x768 900x600; do
  xdotool windowmove "$window" 0 0 windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 1
  picker=$(e2e_a11y_wait tev '^[0-9]+ [a-z ]+ \| On weekdays \|' | head -n1) || e2e_fail "no picker at $size"
  IFS=, read -r px py pw ph <<<"${picker##*| }"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$px" -ge "$X" ] && [ $((px + pw)) -le $((X + WIDTH)) ] || e2e_fail "the picker leaves the window's width at $size"
  e2e_shot "read-weekdays-$size"
done
xdotool windowsize "$window" 1920 1080
sleep 1
xdotool key shift+Tab
e2e_a11y_click tev '^[0-9]+ text \| What do you need to do\? \|' || e2e_fail "no name field"
xdotool key Return
e2e_a11y_wait tev '\| 2\. Read \|' >/dev/null || e2e_fail "Read is not row 2"
xdotool key Escape
e2e_a11y_gone tev 'What do you need to do' || e2e_fail "Escape did not close the pop-up"

# Ctrl+Q; the store: Stretch on all seven weekdays with today's done, Read Monday to Friday.
xdotool key ctrl+q
e2e_wait_for 30 bash -c '! kill -0 "$0" 2>/dev/null' "$tev" || e2e_fail "Ctrl+Q did not quit"
status=0
wait "$tev" || status=$?
[ "$status" -eq 0 ] || e2e_fail "the program ended with $status after Ctrl+Q"
stretch=$(e2e_sql "$home" "$bundle" "SELECT isCompleted FROM CDTodo WHERE title = 'Stretch' AND markedAsDeleted = 0
  AND date(dueDate + 978307200, 'unixepoch', 'localtime') = '$today';")
[ "$stretch" = 1 ] || e2e_fail "today's Stretch is stored as [$stretch], not completed"
days() {
  e2e_sql "$home" "$bundle" "SELECT group_concat(value, ',') FROM (SELECT DISTINCT j.value FROM CDTodo,
    json_each(json_extract(CDTodo.repeatJSON, '$.weekdays')) AS j WHERE CDTodo.title = '$1'
    AND CDTodo.markedAsDeleted = 0 AND json_extract(CDTodo.repeatJSON, '$.every') = 'week' ORDER BY j.value);"
}
[ "$(days Stretch)" = "1,2,3,4,5,6,7" ] || e2e_fail "Stretch repeats on [$(days Stretch)], not every day"
[ "$(days Read)" = "2,3,4,5,6" ] || e2e_fail "Read repeats on [$(days Read)], not Monday to Friday"

# A relaunch: the completed row still shows its run.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_a11y_wait tev '\| Mark Stretch not done \|' >/dev/null || e2e_fail "Stretch is not done after the relaunch"
row=$(e2e_a11y_wait tev '^[0-9]+ push button \| [0-9]+\. Stretch \|' | head -n1) || e2e_fail "no Stretch row after the relaunch"
xdotool mousemove 1500 950
sleep 1
e2e_shot relaunched
relaunched=$(mark_ink "$e2e_work/shots/relaunched.png" "$row")
[ "$relaunched" = "$after" ] || e2e_fail "the run mark reads differently after the relaunch ($relaunched, not $after)"
e2e_quit_cleanly tev "$tev"
e2e_pass

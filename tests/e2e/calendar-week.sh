#!/usr/bin/env bash
# The Calendar's Week page as a person reaches it: a calendar folder with a timed event today
# and an all-day event on another day of this week, two to-dos made through the Day page's
# pop-up. The Day page's tab "Week" shows the week's name and range and, calendar access never
# asked, the connect-calendar card over the cards; a click on it and "Allow" put the card away
# and bring the events: today's card lists the event and the to-dos as numbered rows, the
# all-day event stands on its own card. Alpha dragged onto another day's card moves there
# without opening its pop-up; Ctrl+Z puts it back and Ctrl+Shift+Z moves it again. A right
# click on Bravo selects it and opens its menu, Escape closes the menu and Space completes the
# row. The head and its shortcuts turn the week and back; Return opens the chosen row's pop-up
# and Escape gives the keyboard back to the week; at three window sizes the cards stand in one
# row or in two. The program quits with a pop-up open, the store holds the move and the
# completion, and a relaunch opens on the Week tab with Alpha on its new card.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin calendar_week "$artifacts"
e2e_start_x 1920x1080
e2e_planner_session
home=$(e2e_home home)

calendar=$(e2e_calendar_folder "$home")
today=$(date +%Y%m%d)
# Another day of the same week (weeks begin on Sunday by default).
if [ "$(date +%w)" -lt 6 ]; then other=$(date -d tomorrow +%Y%m%d); else other=$(date -d yesterday +%Y%m%d); fi
other_end=$(date -d "$other + 1 day" +%Y%m%d)
stamp=$(date -u +%Y%m%dT%H%M%SZ)
ics() { e2e_ics "$calendar" "$@"; } # ics <uid> <body lines...>
ics timed BEGIN:VEVENT UID:timed "DTSTAMP:$stamp" "DTSTART:${today}T090000" "DTEND:${today}T100000" \
  "SUMMARY:Dentist" END:VEVENT
ics allday BEGIN:VEVENT UID:allday "DTSTAMP:$stamp" "DTSTART;VALUE=DATE:$other" "DTEND;VALUE=DATE:$other_end" \
  "SUMMARY:Market day" END:VEVENT

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
window=$(e2e_window '^Tev$') || e2e_fail "no main window"
e2e_add_todos tev "Alpha" "Bravo"

# The Day page's tab "Week": calendar access was never asked, so the connect-calendar card
# stands over the cards; a click on it asks, and once allowed it goes and the events come.
e2e_a11y_click tev '^[0-9]+ [a-z ]+ \| Week \|' || e2e_fail "no Week tab"
e2e_a11y_wait tev '^[0-9]+ heading \| This week \|' >/dev/null || e2e_fail "the Week page is not shown"
e2e_painted week
week_focus='^[0-9]+ filler \| Week \|'
e2e_expect_focus tev "$week_focus" "when the Week tab was clicked"
e2e_a11y_wait tev '^[0-9]+ push button \| Connect your calendar \|' >/dev/null || e2e_fail "no connect-calendar card on the week"
e2e_shot week-ask
e2e_a11y_click tev '^[0-9]+ push button \| Connect your calendar \|' || e2e_fail "the connect-calendar card cannot be clicked"
e2e_a11y_click tev '^[0-9]+ push button \| Allow \|' || e2e_fail "the card did not ask for calendar access"
e2e_a11y_gone tev '\| Connect your calendar \|' || e2e_fail "the connect-calendar card stayed after access was allowed"
e2e_a11y_wait tev '\| [0-9]\. Dentist \|' >/dev/null || e2e_fail "today's event is not on the week"
e2e_a11y_wait tev '\| [0-9]\. Alpha \|' >/dev/null || e2e_fail "Alpha is not a numbered row of the week"
e2e_a11y_wait tev '\| [0-9]\. Bravo \|' >/dev/null || e2e_fail "Bravo is not a numbered row of the week"
e2e_a11y_wait tev '\| Market day \|' >/dev/null || e2e_fail "the all-day event is not on the week"
e2e_a11y_wait tev "\\| $(date +'%A, %B %-d') \\|" >/dev/null || e2e_fail "no card named with today's day"
e2e_shot week-rows

# card_lists <card name> <row pattern>: whether the card's part of the tree holds the row.
card_lists() {
  e2e_a11y tev 2>>"$e2e_work/logs/a11y.log" | awk -v card="| $1 |" -v row="$2" '
    index($0, card) && !inside { inside = 1; depth = $1 + 0; next }
    inside && ($1 + 0) <= depth { inside = 0 }
    inside && $0 ~ row { found = 1 }
    END { exit !found }'
}
wait_card_lists() { # <card> <row> <yes|no>
  local deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if card_lists "$1" "$2"; then [ "$3" = yes ] && return 0; else [ "$3" = no ] && return 0; fi
    sleep 0.3
  done
  return 1
}
today_card=$(date +'%A, %B %-d')
other_card=$(date -d "$other" +'%A, %B %-d')
wait_card_lists "$today_card" '\| [0-9]\. Alpha \|' yes || e2e_fail "today's card does not list Alpha"

# Alpha dragged by its title onto the other day's card: it moves, no pop-up opens.
place() { # <pattern>: x y w h of the first showing object matching
  local line
  line=$(e2e_a11y_wait tev "$1" | head -n1) || e2e_fail "nothing matches $1"
  tr ',' ' ' <<<"${line##*| }"
}
read -r ax ay aw ah <<<"$(place '^[0-9]+ [a-z ]+ \| [0-9]\. Alpha \|')"
read -r cx cy cw ch <<<"$(place "^[0-9]+ [a-z ]+ \\| $other_card \\|")"
e2e_drag $((ax + aw / 2)) $((ay + ah / 2)) $((cx + cw / 2)) $((cy + ch / 2))
wait_card_lists "$other_card" '\| [0-9]\. Alpha \|' yes || e2e_fail "Alpha is not on the other day's card after the drag"
wait_card_lists "$today_card" '\| [0-9]\. Alpha \|' no || e2e_fail "Alpha is still on today's card after the drag"
sleep 0.5
! e2e_a11y tev | grep -qE '\| What do you need to do|push button \| Close \|' || e2e_fail "the drag opened a pop-up"
e2e_shot alpha-dragged

xdotool key ctrl+z
wait_card_lists "$today_card" '\| [0-9]\. Alpha \|' yes || e2e_fail "Ctrl+Z did not put Alpha back"
xdotool key ctrl+shift+z
wait_card_lists "$other_card" '\| [0-9]\. Alpha \|' yes || e2e_fail "Ctrl+Shift+Z did not move Alpha again"

# A right click on Bravo selects it and opens its menu; Escape closes the menu; Space
# completes the row.
read -r bx by bw bh <<<"$(place '^[0-9]+ [a-z ]+ \| [0-9]\. Bravo \|')"
# Context menus are popups, which the accessibility tree leaves out: the patch of screen the
# menu opens over tells whether it is open.
patch() { import -display "$DISPLAY" -window root -crop "150x80+$((bx + bw / 2 + 20))+$((by + bh / 2 + 40))" +repage "$e2e_work/shots/$1.png"; }
differs() { [ "$(compare -metric AE "$e2e_work/shots/$1.png" "$e2e_work/shots/$2.png" null: 2>&1 || true)" != 0 ]; }
patch before-menu
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 3
sleep 0.8
patch menu-open
differs before-menu menu-open || e2e_fail "the right click opened no menu"
e2e_shot bravo-menu
xdotool key Escape
sleep 0.8
patch menu-closed
! differs before-menu menu-closed || e2e_fail "Escape did not close the menu"
xdotool key space
e2e_a11y_wait tev '\| Mark Bravo not done \|' >/dev/null || e2e_fail "Space did not complete Bravo"
e2e_shot bravo-done

# The week's range ("Change the week") opens the date popover under it; Escape closes it. The
# popover is a popup too: the patch under the range tells.
read -r rx ry rw rh <<<"$(place '\| Change the week \|')"
bx=$((rx - 30)) by=$((ry + rh)) bw=0 bh=0
patch before-popover
xdotool mousemove $((rx + rw / 2)) $((ry + rh / 2)) click 1
sleep 0.8
patch popover-open
differs before-popover popover-open || e2e_fail "the week range opened no popover"
e2e_shot week-popover
xdotool key Escape
sleep 0.8
xdotool mousemove 5 5
sleep 0.3
patch popover-closed
! differs before-popover popover-closed || e2e_fail "Escape did not close the week popover"

# The head turns the week: its "›" and "Today", and the shortcuts its tooltips name.
e2e_a11y_click tev '^[0-9]+ push button \| Next week \|' || e2e_fail "no Next week control"
e2e_a11y_wait tev '^[0-9]+ heading \| Next week \|' >/dev/null || e2e_fail "the head's › did not turn to next week"
e2e_a11y_click tev '^[0-9]+ push button \| Today \|' || e2e_fail "no Today control"
e2e_a11y_wait tev '^[0-9]+ heading \| This week \|' >/dev/null || e2e_fail "Today did not lead back to this week"
xdotool key ctrl+Right
e2e_a11y_wait tev '^[0-9]+ heading \| Next week \|' >/dev/null || e2e_fail "Ctrl+Right did not turn to next week"
xdotool key ctrl+t
e2e_a11y_wait tev '^[0-9]+ heading \| This week \|' >/dev/null || e2e_fail "Ctrl+T did not lead back to this week"
wait_card_lists "$other_card" '\| [0-9]\. Alpha \|' yes || e2e_fail "Alpha is not on its card after paging back"

# A click opens Bravo's pop-up; Escape gives the keyboard back to the week, where Return opens
# the chosen row's pop-up again with the keyboard in it, and Escape gives it back once more.
read -r bx by bw bh <<<"$(place '^[0-9]+ [a-z ]+ \| [0-9]\. Bravo \|')"
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
e2e_a11y_wait tev '\| Delete to-do \|' >/dev/null || e2e_fail "a click on Bravo did not open its pop-up"
xdotool key Escape
e2e_a11y_gone tev '\| Delete to-do \|' || e2e_fail "Escape did not close Bravo's pop-up"
e2e_expect_focus tev "$week_focus" "after Bravo's pop-up closed"
xdotool key Return
e2e_a11y_wait tev '\| Delete to-do \|' >/dev/null || e2e_fail "Return did not open the chosen row's pop-up"
focused=$(e2e_a11y_focused tev | head -n1)
[ -n "$focused" ] || e2e_fail "nothing holds the keyboard in the open pop-up"
grep -qE "$week_focus" <<<"$focused" && e2e_fail "the open pop-up left the keyboard on the week"
xdotool key Escape
e2e_a11y_gone tev '\| Delete to-do \|' || e2e_fail "Escape did not close the pop-up"
e2e_expect_focus tev "$week_focus" "after the pop-up opened by Return closed"

# Three window sizes: one row of seven cards when they fit, else rows of four and three.
first_card=$(date -d "$(date +%F) - $(date +%w) days" +'%A, %B %-d')
last_card=$(date -d "$(date +%F) + $((6 - $(date +%w))) days" +'%A, %B %-d')
card_top() { place "^[0-9]+ [a-z ]+ \\| $1 \\|" | awk '{ print $2 }'; }
for size in 1920x1080 1366x768 900x600; do
  xdotool windowmove "$window" 0 0 windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 1
  e2e_a11y_wait tev '^[0-9]+ heading \| This week \|' >/dev/null || e2e_fail "no week heading at $size"
  e2e_a11y_wait tev "\\| $today_card \\|" >/dev/null || e2e_fail "today's card is gone at $size"
  first_top=$(card_top "$first_card") last_top=$(card_top "$last_card")
  if [ "$size" = 900x600 ]; then
    [ "$last_top" -gt "$first_top" ] || e2e_fail "at $size the week's last card is not on a second row"
  else
    [ "$last_top" -eq "$first_top" ] || e2e_fail "at $size the week's cards are not one row"
  fi
  e2e_shot "week-$size"
done

# Quitting with a pop-up open quits.
xdotool key Return
e2e_a11y_wait tev '\| Delete to-do \|' >/dev/null || e2e_fail "Return did not open the pop-up before quitting"
e2e_quit_cleanly tev "$tev"
done_flag=$(e2e_sql "$home" "$bundle" "SELECT isCompleted FROM CDTodo WHERE title = 'Bravo' AND markedAsDeleted = 0")
[ "$done_flag" = 1 ] || e2e_fail "Bravo is not completed in the store ($done_flag)"
alpha_day=$(e2e_sql "$home" "$bundle" "SELECT date(dueDate + 978307200, 'unixepoch', 'localtime') FROM CDTodo WHERE title = 'Alpha' AND markedAsDeleted = 0")
[ "$alpha_day" = "$(date -d "$other" +%F)" ] || e2e_fail "Alpha's due day in the store is $alpha_day, not $other"

# The relaunch opens on the Week tab, Bravo done.
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_a11y_wait tev '^[0-9]+ heading \| This week \|' >/dev/null || e2e_fail "the relaunch did not open on the Week page"
e2e_a11y_wait tev '\| Mark Bravo not done \|' >/dev/null || e2e_fail "Bravo is not done on the week after the relaunch"
wait_card_lists "$other_card" '\| [0-9]\. Alpha \|' yes || e2e_fail "Alpha is not on its new card after the relaunch"
e2e_quit_cleanly tev "$tev"
e2e_pass

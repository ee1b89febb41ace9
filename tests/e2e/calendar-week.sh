#!/usr/bin/env bash
# The Calendar's Week page as a person reaches it: a calendar folder with a timed event today
# and an all-day event on another day of this week, calendar access granted from the Day
# page's "New event", two to-dos made through the Day page's pop-up. The Day page's tab
# "Week" shows the week's name and range and today's card with the event and the to-dos as
# numbered rows, the all-day event on its own card. Alpha dragged onto another day's card
# moves there without opening its pop-up; Ctrl+Z puts it back and Ctrl+Shift+Z moves it again.
# A right click on Bravo selects it and opens its menu, Escape closes the menu and Space
# completes the row; the program quits, the store holds the move and the completion, and a
# relaunch opens on the Week tab with Alpha on its new card.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin calendar_week "$artifacts"
e2e_start_x
e2e_noon_zone
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
home=$(e2e_home home)

calendar="$home/data/calendars/personal"
mkdir -p "$calendar"
printf 'Personal' >"$calendar/displayname"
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
e2e_a11y_click tev '^[0-9]+ push button \| New event \|' || e2e_fail "no New event button"
e2e_a11y_click tev '^[0-9]+ push button \| Allow \|' || e2e_fail "calendar access was not asked for"
e2e_a11y_wait tev '\| Event name \|' >/dev/null || e2e_fail "the new-event pop-up did not open"
xdotool key Escape
e2e_a11y_gone tev '\| Event name \|' || e2e_fail "Escape did not close the event pop-up"
e2e_open_new_todo tev
xdotool type --delay 15 "Alpha"
xdotool key Return
e2e_a11y_wait tev '\| [0-9]\. Alpha \|' >/dev/null || e2e_fail "Alpha was not added"
xdotool type --delay 15 "Bravo"
xdotool key Return
e2e_a11y_wait tev '\| [0-9]\. Bravo \|' >/dev/null || e2e_fail "Bravo was not added"
xdotool key Escape
e2e_a11y_gone tev 'What do you need to do' || e2e_fail "Escape did not close the pop-up"

# The Day page's tab "Week".
e2e_a11y_click tev '^[0-9]+ [a-z ]+ \| Week \|' || e2e_fail "no Week tab"
e2e_a11y_wait tev '^[0-9]+ heading \| This week \|' >/dev/null || e2e_fail "the Week page is not shown"
e2e_painted week
e2e_a11y_wait tev '\| Dentist \|| 1\. Dentist \|' >/dev/null || e2e_fail "today's event is not on the week"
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
windows=$(xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l)
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 3
e2e_a11y_wait tev '^[0-9]+ (menu item|check menu item) \| ' >/dev/null || e2e_fail "the right click opened no menu"
# The menu's items are in the tree before its window is mapped and takes the keys: wait for it.
e2e_wait_for 15 bash -c "[ \$(xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l) -gt $windows ]" \
  || e2e_fail "the menu's window did not show"
e2e_shot bravo-menu
xdotool key Escape
# The tree may keep a closed menu's items for a while; its window is what shows it closed.
e2e_wait_for 15 bash -c "[ \$(xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l) -le $windows ]" \
  || e2e_fail "Escape did not close the menu"
xdotool key space
e2e_a11y_wait tev '\| Mark Bravo not done \|' >/dev/null || e2e_fail "Space did not complete Bravo"
e2e_shot bravo-done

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

#!/usr/bin/env bash
# The menu bar's keys on the Day page, read back through the accessibility tree: two to-dos
# made with Ctrl+N; Ctrl+Alt+Down moves the chosen row, Ctrl+Shift+C completes it and the Edit
# menu reads "Undo Complete" before Ctrl+Z; Ctrl+D duplicates and Ctrl+Backspace deletes; Ctrl+Left,
# Ctrl+Right and Ctrl+T page the day; Ctrl+2 and Ctrl+1 move along the rail, Ctrl+Alt+2 and
# Ctrl+Alt+1 between the tabs; Ctrl+/ lists the keys as this desktop writes them; Help > About Tev;
# Ctrl+Q, and the relaunched store holds the new order.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin menu_bar "$artifacts"
e2e_start_x
e2e_planner_session
e2e_noon_zone
home=$(e2e_home home)

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
window=$(e2e_window '^Tev$') || e2e_fail "no main window"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
e2e_a11y_wait tev '^[0-9]+ menu item \| Edit \|' >/dev/null || e2e_a11y_wait tev '\| Edit \|' >/dev/null \
  || e2e_fail "the window has no menu bar"
e2e_shot menu-bar

heading() { e2e_a11y_wait tev "^[0-9]+ heading \\| $1 \\|" >/dev/null || e2e_fail "the date line does not read $1 ($2)"; }

# Two to-dos made with Ctrl+N, the keyboard on the list.
e2e_expect_focus tev '^[0-9]+ list \|' "at launch"
xdotool key ctrl+n
e2e_expect_focus tev '^[0-9]+ text \| What do you need to do\? \|' "in the new-to-do pop-up"
xdotool type --delay 15 "first"
xdotool key Return
e2e_a11y_wait tev '\| 1\. first \|' >/dev/null || e2e_fail "Ctrl+N did not make the first to-do"
xdotool type --delay 15 "second"
xdotool key Return
e2e_a11y_wait tev '\| 2\. second \|' >/dev/null || e2e_fail "the second to-do is not row 2"
xdotool key Escape
e2e_a11y_gone tev 'What do you need to do' || e2e_fail "Escape did not close the pop-up"

# Row 1 chosen from the keyboard (a click opens its pop-up), Ctrl+Alt+Down moves it below the second.
e2e_expect_focus tev '^[0-9]+ list \|' "after the pop-up closed"
xdotool key Down Down Up
xdotool key ctrl+alt+Down
e2e_expect_rows tev $'1. second\n2. first' "after Ctrl+Alt+Down"

# Ctrl+Shift+C completes it; the Edit menu reads "Undo Complete"; Ctrl+Z opens it again.
xdotool key ctrl+shift+c
e2e_a11y_wait tev '\| Mark first not done \|' >/dev/null || e2e_fail "Ctrl+Shift+C did not complete row 2"
xdotool key alt+e
e2e_a11y_wait tev '\| Undo Complete \|' >/dev/null || e2e_fail "the Edit menu does not read Undo Complete"
e2e_shot edit-menu
xdotool key Escape
e2e_a11y_gone tev '\| Undo Complete \|' || e2e_fail "Escape did not close the Edit menu"
xdotool key ctrl+z
e2e_a11y_wait tev '\| Complete first \|' >/dev/null || e2e_fail "Ctrl+Z did not open row 2 again"

# Ctrl+D duplicates the chosen row; Ctrl+Backspace deletes the copy again.
xdotool key ctrl+d
e2e_a11y_wait tev '\| 3\. ' >/dev/null || e2e_fail "Ctrl+D made no third row"
xdotool key ctrl+BackSpace
e2e_expect_rows tev $'1. second\n2. first' "after Ctrl+Backspace"

# Paging by the Go menu's keys.
xdotool key ctrl+Right
heading Tomorrow "after Ctrl+Right"
xdotool key ctrl+Left ctrl+Left
heading Yesterday "after Ctrl+Left twice"
xdotool key ctrl+t
heading Today "after Ctrl+T"

# The rail by Ctrl+2 and Ctrl+1, the tabs by Ctrl+Alt+2 and Ctrl+Alt+1.
selected() { DBUS_SESSION_BUS_ADDRESS=$(cat "$e2e_work/$1.pid.bus") timeout 20 /usr/bin/python3 "$e2e_here/a11y-selected.py"; }
# expect_rail <item> <when>: the rail's selected item is <item>.
expect_rail() {
  local deadline=$((SECONDS + 15)) got=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    got=$(selected tev 2>>"$e2e_work/logs/a11y.log" || true)
    grep -qE "\| $1 \|" <<<"$got" && return 0
    sleep 0.3
  done
  e2e_fail "the selected objects are [$got], not the rail's $1 ($2)"
}
xdotool key ctrl+2
expect_rail Habits "after Ctrl+2"
e2e_shot habits
xdotool key ctrl+1
heading Today "after Ctrl+1"
expect_rail Calendar "after Ctrl+1"
xdotool key ctrl+alt+2
e2e_a11y_gone tev '^[0-9]+ heading \| Today \|' || e2e_fail "Ctrl+Alt+2 did not leave the Day page"
e2e_shot week
xdotool key ctrl+alt+1
heading Today "after Ctrl+Alt+1"

# Ctrl+/ lists the keys in this desktop's words.
xdotool key ctrl+slash
e2e_a11y_wait tev 'Today, Ctrl\+T' >/dev/null || e2e_fail "the shortcuts window does not list Today, Ctrl+T"
e2e_a11y tev >"$e2e_work/shortcuts-tree.txt" 2>>"$e2e_work/logs/a11y.log" || true
grep -q '⌘' "$e2e_work/shortcuts-tree.txt" && e2e_fail "the shortcuts window prints ⌘"
e2e_shot shortcuts
xdotool key Escape
e2e_a11y_gone tev 'Today, Ctrl\+T' || e2e_fail "Escape did not close the shortcuts window"

# Help > About Tev.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key alt+h
e2e_a11y_click tev '\| About Tev \|' || e2e_fail "the Help menu has no About Tev"
e2e_a11y_wait tev 'Version ' >/dev/null || e2e_fail "the About window does not read its version"
e2e_shot about
about=$(e2e_window '^About') && xdotool windowclose "$about" 2>/dev/null || true

# Ctrl+Q; the store holds the moved order, neither completed.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key ctrl+q
e2e_wait_for 30 bash -c '! kill -0 "$0" 2>/dev/null' "$tev" || e2e_fail "Ctrl+Q did not quit"
wait "$tev" || true
stored=$(e2e_sql "$home" "$bundle" "SELECT title || '|' || isCompleted FROM CDTodo WHERE markedAsDeleted = 0 ORDER BY sortOrder;")
[ "$stored" = $'second|0\nfirst|0' ] || e2e_fail "the store holds [$stored]"

e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted relaunched
e2e_expect_rows tev $'1. second\n2. first' "after the relaunch"
e2e_quit_cleanly tev "$tev"
e2e_pass

#!/usr/bin/env bash
# Quick Entry from the global hot key while the main window is hidden: the program holds
# its default chord (Super+Alt+Space: control and option as this desktop maps them) from
# launch, closing the main window leaves it running, and an XTest press of the chord
# reaches it: the Quick Entry panel shows while the main window stays hidden, and "Buy milk"
# with Return adds a to-do for today (read back from the store after quitting).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4 xprobe=$5
e2e_begin quick_entry "$artifacts"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)
today=$(date +%F)

e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted launched
window=$(e2e_window '^Tev$' 10) || e2e_fail "no visible window named Tev"
e2e_wait_for 15 "$xprobe" grab-held 20 48 || e2e_fail "the program does not hold Super+Alt+Space"

"$xprobe" close "$window" || e2e_fail "cannot ask the main window to close"
e2e_wait_for 10 bash -c '[ -z "$(xdotool search --onlyvisible --name "^Tev$")" ]' \
  || e2e_fail "the main window is still shown after a close request"
kill -0 "$(e2e_program_pid tev)" 2>/dev/null || e2e_fail "closing the main window ended the program"

xdotool key --clearmodifiers super+alt+space
e2e_shot after-hotkey
kill -0 "$(e2e_program_pid tev)" 2>/dev/null || e2e_fail "the hot key press ended the program"
e2e_a11y_wait tev '^[0-9]+ text \|' >/dev/null || e2e_fail "the Quick Entry panel did not show on the hot key"
e2e_shot quick-entry
[ -z "$(xdotool search --onlyvisible --name "^Tev$")" ] || e2e_fail "the hot key showed the main window"
xdotool type --delay 15 "Buy milk"
xdotool key Return
e2e_a11y_gone tev '^[0-9]+ text \|' || e2e_fail "Return did not close the Quick Entry panel"
[ -z "$(xdotool search --onlyvisible --name "^Tev$")" ] || e2e_fail "adding from Quick Entry showed the main window"
e2e_shot after-entry

e2e_quit_cleanly tev "$tev"
stored=$(e2e_sql "$home" "$bundle" "SELECT title || '|' || isCompleted || '|' || date(dueDate + 978307200, 'unixepoch', 'localtime')
  FROM CDTodo WHERE markedAsDeleted = 0;")
[ "$stored" = "Buy milk|0|$today" ] || e2e_fail "the store holds [$stored], not one open to-do 'Buy milk' for $today"
e2e_pass

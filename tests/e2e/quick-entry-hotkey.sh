#!/usr/bin/env bash
# Quick Entry from the global hot key while the main window is hidden: the program holds
# its default chord (Super+Alt+Space: control and option as this desktop maps them) from
# launch, closing the main window leaves it running, and an XTest press of the chord
# reaches it.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 _bundle=$4 xprobe=$5
e2e_begin quick_entry "$artifacts"
e2e_start_x
home=$(e2e_home home)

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
e2e_todo "the Quick Entry panel shows on the hot key while the main window stays hidden (waits for Quick Entry)"
e2e_todo "typing 'Post the parcel' and Return adds it to today and closes the panel (waits for Quick Entry)"
e2e_todo "after quitting, the store holds one to-do 'Post the parcel' dated today (waits for Quick Entry)"

e2e_quit_cleanly tev "$tev"
e2e_pass

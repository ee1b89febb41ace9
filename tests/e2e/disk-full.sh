#!/usr/bin/env bash
# A full disk under the running program, on a small file system of its own mounted over the
# store's folder: a to-do typed while nothing can be written stays on the Day list, the foot
# of the page says that changes cannot be saved, and Ctrl+Q asks before losing it. Once space
# is free again, "Try again" writes it, the notice goes and Ctrl+Q quits at once; the store
# holds the to-do. Then the store file is made immutable: the next launch shows the store
# screen, and its "Try again" opens the planner once the file can be written again.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin disk_full "$artifacts"
[ "$(id -u)" -eq 0 ] || e2e_skip "mounting a small file system for the store needs root"
command -v chattr >/dev/null || e2e_skip "chattr (e2fsprogs) is not installed"
home=$(e2e_home home)
store="$home/data/$bundle"
mkdir -p "$store"
mount -t tmpfs -o size=16m,mode=0700 tev-e2e-store "$store" 2>"$e2e_work/logs/mount.log" \
  || e2e_skip "no tmpfs can be mounted here ($(head -n1 "$e2e_work/logs/mount.log"))"
e2e_cleanup "chattr -i '$store/Tev.sqlite' 2>/dev/null; umount -l '$store'"
e2e_start_x
e2e_planner_session

e2e_launch_day tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_shot day

# Fill the store's file system to the last byte.
dd if=/dev/zero of="$store/filler" bs=64k >/dev/null 2>&1 || true
[ "$(df --output=avail -B1 "$store" | tail -n1 | tr -d ' ')" -lt 65536 ] || e2e_fail "the store's file system is not full"

e2e_open_new_todo tev
xdotool type --delay 15 "Buy stamps"
xdotool key Return
e2e_a11y_wait tev '\| 1\. Buy stamps \|' >/dev/null || e2e_fail "the typed to-do is not on the list"
xdotool key Escape
e2e_a11y_gone tev 'What do you need to do' || e2e_fail "Escape did not close the pop-up"
e2e_a11y_wait tev '\| Tev can.t save your changes\. Your computer is out of space' >/dev/null \
  || e2e_fail "no notice says that the changes cannot be saved"
e2e_expect_rows tev '1. Buy stamps' "while the disk is full"
e2e_shot notice

# Ctrl+Q asks; Cancel keeps the program and the to-do.
xdotool key ctrl+q
e2e_a11y_wait tev '\| Quit without saving\? \|' >/dev/null || e2e_fail "Ctrl+Q did not ask before losing the to-do"
e2e_shot quit-asks
kill -0 "$(e2e_program_pid tev)" 2>/dev/null || e2e_fail "the program quit without saving"
xdotool key Escape
e2e_a11y_gone tev 'Quit without saving' || e2e_fail "Cancel did not close the question"
kill -0 "$(e2e_program_pid tev)" 2>/dev/null || e2e_fail "Cancel quit the program"
e2e_expect_rows tev '1. Buy stamps' "after the quit was cancelled"

# "Try again" while the disk is still full keeps the notice; with space it writes the to-do.
e2e_a11y_click tev '^[0-9]+ push button \| Try again \|' || e2e_fail "the notice has no Try again button"
e2e_a11y_wait tev '\| Tev can.t save your changes\.' >/dev/null || e2e_fail "the notice went while the disk is still full"
rm -f "$store/filler"
e2e_a11y_click tev '^[0-9]+ push button \| Try again \|' || e2e_fail "the notice has no Try again button"
e2e_a11y_gone tev 'Tev can.t save your changes' || e2e_fail "the notice stayed after the to-do was saved"
e2e_shot saved

xdotool key ctrl+q
e2e_wait_for 30 bash -c '! kill -0 "$0" 2>/dev/null' "$tev" || e2e_fail "Ctrl+Q did not quit once everything was saved"
status=0
wait "$tev" || status=$?
[ "$status" -eq 0 ] || e2e_fail "the program ended with $status after Ctrl+Q"
stored=$(e2e_sql "$home" "$bundle" "SELECT title FROM CDTodo WHERE markedAsDeleted = 0 ORDER BY sortOrder;")
[ "$stored" = "Buy stamps" ] || e2e_fail "the store holds [$stored]"

# A store file that cannot be written: the store screen, not an empty planner; its
# "Try again" opens the planner once the file is writable again.
chattr +i "$store/Tev.sqlite"
e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted read-only
e2e_a11y_wait tev 'Tev couldn.t open your planner' >/dev/null || e2e_fail "an immutable store file did not show the store screen"
e2e_shot store-screen
chattr -i "$store/Tev.sqlite"
e2e_a11y_click tev '^[0-9]+ push button \| Try again \|' || e2e_fail "the store screen has no Try again button"
e2e_expect_rows tev '1. Buy stamps' "after the store opened on Try again"
e2e_quit_cleanly tev "$tev"
e2e_pass

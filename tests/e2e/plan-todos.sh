#!/usr/bin/env bash
# To-dos typed through the new-to-do pop-up, in a real window, kept across a relaunch.
# Skipped until the Day plan list and the new-to-do pop-up are in the window; the steps
# it will take, with the harness's helpers:
#   1. e2e_launch on a fresh home; wait for the painted Day page.
#   2. Open the new-to-do pop-up (its key or button), xdotool type "Water the plants",
#      Return: row 1 of today's plan list. Again with "Call the bank": row 2.
#   3. Complete row 1 (click its check): the row is struck through (screenshot).
#   4. xdotool key ctrl+z: row 1 open again.
#   5. xdotool key ctrl+q; the session ends with status 0.
#   6. e2e_sql: two to-dos dated today, in that order, neither completed.
#   7. Relaunch on the same home: the same two rows, same order and state (screenshot).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
e2e_begin plan_todos "$1"
e2e_skip "waits for the Day plan list and the new-to-do pop-up in the main window"

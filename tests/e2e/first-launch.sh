#!/usr/bin/env bash
# First launch on an empty machine: the window is painted, the store is created, and a
# termination request quits cleanly with the store intact.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 bundle=$4
e2e_begin first_launch "$artifacts"
e2e_start_x
home=$(e2e_home home)

e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted first-launch
window=$(e2e_window '^Tev$' 10) || e2e_fail "no visible window named Tev"
read -r width height < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
[ "$width" -ge 700 ] && [ "$height" -ge 540 ] || e2e_fail "the window is ${width}x${height}, under its minimum size"

# Onboarding pieces that do not exist yet are passed over as for a returning person; the
# window must then hold the planner on today.
e2e_todo "the Day page shows today's date line (waits for the root view and the Day page)"
e2e_todo "no onboarding sheet covers the planner on a first launch (waits for the root view)"

e2e_quit_cleanly tev "$tev"

store="$home/data/$bundle/Tev.sqlite"
[ -s "$store" ] || e2e_fail "no store at $store"
[ "$(e2e_sql "$home" "$bundle" 'PRAGMA integrity_check;')" = ok ] || e2e_fail "the store fails its integrity check"
tables=$(e2e_sql "$home" "$bundle" "SELECT count(*) FROM sqlite_master WHERE type = 'table';")
[ "$tables" -gt 0 ] || e2e_fail "the store has no tables"
e2e_pass

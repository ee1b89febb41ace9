#!/usr/bin/env bash
# scripts/run on this build opens the window on a fresh machine (a fresh home); a second
# launch hands its request over to the running copy and ends with status 0, leaving the
# first running, also from another runtime folder; a termination request then quits the
# first cleanly.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
artifacts=$1 build_dir=$2 e2e_screenshot_tool=$3 _bundle=$4 source_dir=$5
e2e_begin launch "$artifacts"
e2e_start_x
home=$(e2e_home home)

e2e_launch first "$home" env TEV_BUILD_DIR="$build_dir" "$source_dir/scripts/run"
first=$e2e_pid
e2e_painted window 240

e2e_run_in "$home" 30 second "$build_dir/TevMac" || e2e_fail "the second launch ended with $?"
kill -0 "$(e2e_program_pid first)" 2>/dev/null || e2e_fail "the first copy is gone after the hand-over"
e2e_shot after-handover

# A launch on the same store from another runtime folder finds the running copy through the
# lock on the store's folder and hands over as well, rather than opening the store twice.
mkdir -m 700 "$e2e_work/other-run"
e2e_run_in "$home" 30 third env XDG_RUNTIME_DIR="$e2e_work/other-run" "$build_dir/TevMac" \
  || e2e_fail "a launch from another runtime folder ended with $?"
kill -0 "$(e2e_program_pid first)" 2>/dev/null || e2e_fail "the first copy is gone after the second hand-over"
[ -z "$(ls -A "$e2e_work/other-run")" ] || e2e_fail "a launch from another runtime folder listens: two copies on one store"

e2e_quit_cleanly first "$first"
e2e_pass

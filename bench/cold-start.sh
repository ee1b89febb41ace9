#!/usr/bin/env bash
# Cold start to the first painted Day page with 2,000 to-dos, against opening that store alone:
# five of each, alternating, in a private X server on one fresh home; each launch then reads its
# resident memory and steps to the next day (a tenth of the to-dos stand on today, a tenth on
# tomorrow), with the slide and under reduce motion, against a QListView drawing as many new
# titles in the same process. Then the hand-over, five times: a running copy closes its window, a second launch
# of the program hands over to it, timed from the second launch's start to the running copy's
# window painted again. Prints each run and the medians. The floor, alongside the launches: a
# bare Qt Widgets program (the application object, a window with one label) to its first
# paint, the least any launch here pays. Not run by CI.
# Usage: bench/cold-start.sh <build folder> [to-dos] [notes]
set -euo pipefail
build_dir=$(cd "${1:?build folder}" && pwd)
count=${2:-2000}
notes=${3:-0}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR
source "$here/../tests/e2e/harness.sh"
e2e_screenshot_tool="$build_dir/tests/tev_window_screenshot"
bench="$build_dir/bench/bench_cold_start"
[ -x "$bench" ] || bench="$build_dir/bench_cold_start"
e2e_begin cold_start "$build_dir/Testing/Temporary/bench-cold-start"
e2e_start_x
e2e_noon_zone
home=$(e2e_home home)
store="$home/data/$(grep -o 'TEV_BUNDLE_IDENTIFIER:[A-Z]*=.*' "$build_dir/CMakeCache.txt" | cut -d= -f2)"

in_home() {
  env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/run" "$@"
}

# A first launch makes the store and passes onboarding; then the to-dos go in.
e2e_launch first "$home" "$build_dir/TevMac"
e2e_painted first
e2e_quit_cleanly first "$e2e_pid"
in_home "$bench" seed "$store" "$count" "$notes" 2>/dev/null

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
floors=() phases=() opens=() launches=() rss=() frames=() rows=() settles=() gaps=() reduced=() listviews=()
field() { awk -v k="$1" '$1 == k { print $2 }' "$log"; }
for run in 1 2 3 4 5; do
  opens+=("$(in_home "$bench" open "$store" 2>/dev/null | awk '/^open/ { print $2 }')")
  e2e_launch "floor$run" "$home" "$bench" floor
  e2e_wait_for 60 bash -c '! kill -0 "$0" 2>/dev/null' "$e2e_pid" || e2e_fail "the floor $run did not paint"
  wait "$e2e_pid" || e2e_fail "the floor $run ended with $?"
  floors+=("$(awk '$1 == "floor" { print $2 }' "$e2e_work/logs/floor$run.log")")
  e2e_launch "launch$run" "$home" "$bench" launch
  leader=$e2e_pid
  e2e_wait_for 60 bash -c '! kill -0 "$0" 2>/dev/null' "$leader" || e2e_fail "launch $run did not paint its Day page"
  wait "$leader" || e2e_fail "launch $run ended with $?"
  log="$e2e_work/logs/launch$run.log"
  launches+=("$(field launch)")
  phases+=("$(awk '$1 == "phases" { print $2 " ms set up, " $3 " ms window shown, " $4 " ms first paint" }' "$log")")
  rss+=("$(field rss)")
  frames+=("$(field switch-frame)")
  rows+=("$(field switch-rows)")
  settles+=("$(field switch-settled)")
  gaps+=("$(awk '$1 == "switch-settled" { sub(/ ms\)/, ""); print $NF }' "$log")")
  reduced+=("$(field switch-reduced-rows)")
  listviews+=("$(field listview)")
  echo "run $run: floor ${floors[-1]} ms; launch ${phases[-1]}"
  echo "run $run: open ${opens[-1]} ms, first painted Day page ${launches[-1]} ms, resident ${rss[-1]} MB;" \
    "next day: first frame ${frames[-1]:-?} ms, its rows drawn ${rows[-1]:-?} ms, settled ${settles[-1]:-?} ms" \
    "(widest gap between frames ${gaps[-1]:-?} ms), under reduce motion its rows drawn ${reduced[-1]:-?} ms;" \
    "QListView 200 new titles ${listviews[-1]:-?} ms"
done
# One hand-over: the running copy closes its window, `$1` is launched; prints the time from
# its start to the window painted again and the time it took to end.
hand_over() {
  local label=$1 second=$2 leader started ended reshown
  e2e_launch "host$label" "$home" "$bench" handover
  leader=$e2e_pid
  e2e_wait_for 60 grep -qx closed "$e2e_work/logs/host$label.log" || e2e_fail "hand-over host $label did not close its window"
  started=$(date +%s%N)
  e2e_run_in "$home" 30 "second$label" "$second" || e2e_fail "the second launch $label ended with $?"
  ended=$(date +%s%N)
  e2e_wait_for 30 bash -c '! kill -0 "$0" 2>/dev/null' "$leader" || e2e_fail "hand-over $label: the window was not shown again"
  wait "$leader" || e2e_fail "hand-over host $label ended with $?"
  reshown=$(awk '/^reshown/ { print $2 }' "$e2e_work/logs/host$label.log")
  shown=$(awk '/^shown/ { print $2 }' "$e2e_work/logs/host$label.log")
  awk -v a="$reshown" -v b="$started" -v c="$ended" -v d="$shown" \
    'BEGIN { printf "%.1f %.1f %.1f\n", (a - b) / 1e6, (c - b) / 1e6, (a - d) / 1e6 }'
}
handovers=() seconds=() repaints=() directs=()
for run in 1 2 3 4 5; do
  read -r took second paint < <(hand_over "$run" "$build_dir/TevMac")
  handovers+=("$took") seconds+=("$second") repaints+=("$paint")
  echo "hand-over $run: ${handovers[-1]} ms from the second launch to the window painted again" \
    "(the second launch ended after ${seconds[-1]} ms; from the window shown to its paint $paint ms)"
  # The same through the program itself, which loads its libraries before it hands over.
  if [ -x "$build_dir/TevMacProgram" ]; then
    read -r took second _ < <(hand_over "direct$run" "$build_dir/TevMacProgram")
    directs+=("$took")
    echo "hand-over $run by the program itself: $took ms (it ended after $second ms)"
  fi
done
open_median=$(printf '%s\n' "${opens[@]}" | median)
launch_median=$(printf '%s\n' "${launches[@]}" | median)
echo "median open $open_median ms, median first painted Day page $launch_median ms," \
  "ratio $(awk -v a="$launch_median" -v b="$open_median" 'BEGIN { printf "%.1f", a / b }')"
listview_median=$(printf '%s\n' "${listviews[@]}" | median)
ratio() { awk -v a="$1" -v b="$listview_median" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "?" }'; }
rows_median=$(printf '%s\n' "${rows[@]}" | median)
reduced_median=$(printf '%s\n' "${reduced[@]}" | median)
echo "median resident $(printf '%s\n' "${rss[@]}" | median) MB"
echo "next day: median first frame $(printf '%s\n' "${frames[@]}" | median) ms, its rows drawn $rows_median ms" \
  "($(ratio "$rows_median")x the QListView's $listview_median ms), settled $(printf '%s\n' "${settles[@]}" | median) ms," \
  "widest gap between frames $(printf '%s\n' "${gaps[@]}" | median) ms;" \
  "under reduce motion its rows drawn $reduced_median ms ($(ratio "$reduced_median")x)"
echo "median hand-over $(printf '%s\n' "${handovers[@]}" | median) ms"
echo "median second launch $(printf '%s\n' "${seconds[@]}" | median) ms," \
  "from the window shown again to its paint $(printf '%s\n' "${repaints[@]}" | median) ms"
[ "${#directs[@]}" -eq 0 ] || echo "median hand-over by the program itself $(printf '%s\n' "${directs[@]}" | median) ms"
floor_median=$(printf '%s\n' "${floors[@]}" | median)
echo "median floor $floor_median ms (a Qt Widgets window with one label to its first paint);" \
  "first painted Day page $(awk -v a="$launch_median" -v b="$floor_median" 'BEGIN { printf "%.1f", a / b }')x the floor"
e2e_pass

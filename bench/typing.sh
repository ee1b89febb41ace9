#!/usr/bin/env bash
# Typing latency in the real program: 50 characters sent through XTest into the to-do pop-up,
# the event pop-up and Quick Entry, each key timed from its press to the first change of the
# field on screen (bench_key_to_paint), against the same in a bare QLineEdit window in the same
# run. Prints the median and 90th percentile of each and their ratios to the bare field. Not
# run by CI. Usage: bench/typing.sh <build folder>
set -euo pipefail
build_dir=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR
source "$here/../tests/e2e/harness.sh"
e2e_screenshot_tool="$build_dir/tests/tev_window_screenshot"
probe="$build_dir/bench/bench_key_to_paint"
[ -x "$probe" ] || probe="$build_dir/bench_key_to_paint"
e2e_begin typing "$build_dir/Testing/Temporary/bench-typing"
e2e_start_x
e2e_planner_session
home=$(e2e_home home)
mkdir -p "$home/data/calendars/personal"
printf 'Personal' >"$home/data/calendars/personal/displayname"
text="pack the blue suitcase and water the fig before noon"
text=${text:0:50}

results=()
# measure <name> <a11y line of the field>: types the text into the focused field, watching the
# field's rectangle; keeps "<name> <median> <p90>".
measure() {
  local name=$1 line=$2 x y w h out
  IFS=, read -r x y w h <<<"${line##*| }"
  [ -n "$h" ] || e2e_fail "$name: the field has no place on screen"
  out=$("$probe" measure "$x" "$y" "$w" "$h" "$text" | tee "$e2e_work/logs/$name.keys" | tail -n1)
  echo "$name: $out"
  results+=("$name $(awk '{ print $2, $4 }' <<<"$out")")
}

# The bare field: a QLineEdit alone in a window.
e2e_spawn "$e2e_work/logs/bare.log" "$probe" field
bare=$(e2e_window '^bare field$' 20) || e2e_fail "the bare field window did not show"
xdotool windowfocus --sync "$bare"
eval "$(xdotool getwindowgeometry --shell "$bare")"
measure bare "| $((X + 9)),$((Y + 9)),$((WIDTH - 18)),$((HEIGHT - 18))"
xdotool windowunmap --sync "$bare"

e2e_launch tev "$home" "$build_dir/TevMac"
tev=$e2e_pid
e2e_painted launched
e2e_a11y_wait tev '^[0-9]+ heading \| Today \|' >/dev/null || e2e_fail "the Day page is not shown"
main=$(e2e_window '^Tev$' 10) || e2e_fail "no main window"
xdotool windowfocus --sync "$main"

e2e_a11y_click tev '^[0-9]+ push button \| New to-do \|' || e2e_fail "no New to-do button"
field=$(e2e_a11y_wait tev '^[0-9]+ text \| What do you need to do\? \|' | head -n1) || e2e_fail "no to-do pop-up"
measure todo "$field"
e2e_shot todo-typed
xdotool key ctrl+a BackSpace Escape
e2e_a11y_gone tev 'What do you need to do' || e2e_fail "the to-do pop-up did not close"

e2e_a11y_click tev '^[0-9]+ push button \| New event \|' || e2e_fail "no New event button"
e2e_a11y_click tev '^[0-9]+ push button \| Allow \|' 5 || true
field=$(e2e_a11y_wait tev '^[0-9]+ text \| Event name \|' | head -n1) || e2e_fail "no event pop-up"
measure event "$field"
e2e_shot event-typed
xdotool key ctrl+a BackSpace Escape
e2e_a11y_gone tev '\| Event name \|' || e2e_fail "the event pop-up did not close"

xdotool key --clearmodifiers super+alt+space
field=$(e2e_a11y_wait tev '^[0-9]+ text \| What do you need to do\? \|' | head -n1) || e2e_fail "Quick Entry did not show"
measure quick-entry "$field"
e2e_shot quick-entry-typed
xdotool key ctrl+a BackSpace Escape

e2e_quit tev "$tev" || true
read -r _ bare_median bare_p90 <<<"${results[0]}"
echo "load: $(uptime)"
for row in "${results[@]:1}"; do
  read -r name median p90 <<<"$row"
  echo "$name: median $median ms (x$(awk -v a="$median" -v b="$bare_median" 'BEGIN { printf "%.2f", a / b }')), p90 $p90 ms" \
    "(x$(awk -v a="$p90" -v b="$bare_p90" 'BEGIN { printf "%.2f", a / b }')) against the bare field's $bare_median / $bare_p90 ms"
done
e2e_pass

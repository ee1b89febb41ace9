# shellcheck shell=bash
# Shell helpers for the end-to-end scenarios; sourced, never run. Each scenario:
#   source harness.sh; e2e_begin <name> <artifacts folder>; e2e_start_x; e2e_launch ...
# Every process started here runs in its own process group, and all of them are killed when
# the scenario ends, however it ends. A failing scenario keeps its screenshots and logs in
# the artifacts folder (beside the test log); a passing one keeps only its screenshots.
# Skips are reported with e2e_skip (exit status 77, which ctest counts as skipped).

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_groups=() # process-group leaders to end at exit
e2e_failed=1
e2e_todo=()
e2e_cleanups=() # commands run at exit once every process has ended (e2e_cleanup)
e2e_screenshot_tool="" # the window-paint checker; each scenario names it

e2e_begin() {
  e2e_name=$1
  e2e_artifacts=$2
  e2e_work=$(mktemp -d "${TMPDIR:-/tmp}/tev-e2e-$1.XXXXXX")
  rm -rf "$e2e_artifacts"
  mkdir -p "$e2e_artifacts" "$e2e_work/logs" "$e2e_work/shots"
  trap e2e_end EXIT
  trap 'exit 130' INT TERM
  unset XCTestConfigurationFilePath QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS \
    TEV_BUILD_CONFIGURATION SESSION_MANAGER
  mkdir -m 700 "$e2e_work/run"
  export XDG_RUNTIME_DIR="$e2e_work/run" # for the helpers; each launch gets its home's
}

e2e_end() {
  local status=$?
  local pgid
  for pgid in "${e2e_groups[@]}"; do
    kill -TERM -- "-$pgid" 2>/dev/null || true
  done
  for pgid in "${e2e_groups[@]}"; do
    for _ in $(seq 1 20); do kill -0 -- "-$pgid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$pgid" 2>/dev/null || true
  done
  local cleanup
  for cleanup in "${e2e_cleanups[@]}"; do bash -c "$cleanup" 2>/dev/null || true; done
  cp -r "$e2e_work/shots/." "$e2e_artifacts/" 2>/dev/null || true
  if [ "$e2e_failed" -ne 0 ] && [ "$status" -ne 77 ]; then
    cp -r "$e2e_work/logs" "$e2e_artifacts/" 2>/dev/null || true
    echo "e2e $e2e_name failed; screenshots and logs kept in $e2e_artifacts" >&2
  fi
  rm -rf "$e2e_work"
  exit "$status"
}

# Runs a shell command at exit, after every process of the scenario has ended (unmounting
# what a scenario mounted, say), before the work folder goes.
e2e_cleanup() { e2e_cleanups+=("$1"); }

e2e_fail() {
  echo "FAIL: $*" >&2
  e2e_shot "failure" || true
  exit 1
}

e2e_skip() {
  echo "SKIP: $*"
  e2e_failed=0
  exit 77
}

# A step that waits for a piece of the program that is not built yet: recorded, reported at
# the end, and the scenario goes on with what it can check.
e2e_todo() {
  e2e_todo+=("$*")
  echo "TODO: $*"
}

e2e_pass() {
  local step
  for step in "${e2e_todo[@]}"; do echo "not yet checked: $step"; done
  e2e_failed=0
  echo "e2e $e2e_name passed"
  exit 0
}

# Runs a command in the background in a process group of its own; sets e2e_pid.
e2e_spawn() {
  local log=$1
  shift
  setsid "$@" >"$log" 2>&1 </dev/null &
  e2e_pid=$!
  e2e_groups+=("$e2e_pid")
}

# Waits up to $1 seconds for the command after it to succeed.
e2e_wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# A virtual X server on a display number it picks itself, its screen 1600x1000 or the size
# given ("1920x1080"); exports DISPLAY.
e2e_start_x() {
  local fifo="$e2e_work/displayfd"
  mkfifo "$fifo"
  e2e_spawn "$e2e_work/logs/xvfb.log" bash -c 'exec Xvfb -displayfd 3 -screen 0 "$1"x24 -br -nolisten tcp 3>"$0"' \
    "$fifo" "${1:-1600x1000}"
  local number=""
  read -r -t 20 number <"$fifo" || true
  [ -n "$number" ] || e2e_fail "Xvfb did not start"
  export DISPLAY=":$number"
}

# A fresh home with its XDG folders, under the scenario's work folder; prints its path.
e2e_home() {
  local home="$e2e_work/$1"
  mkdir -p "$home/data" "$home/config" "$home/cache" "$home/run"
  chmod 700 "$home/run"
  echo "$home"
}

# e2e_launch <label> <home> <program> [arguments...]
# Starts the program under a private session bus with an unlocked keyring, as a person with
# that home would. Sets e2e_pid (the session's leader; its status is the program's) and
# leaves the program's own id in "$e2e_work/<label>.pid".
e2e_launch() {
  local label=$1 home=$2
  shift 2
  rm -f "$e2e_work/$label.pid"
  e2e_spawn "$e2e_work/logs/$label.log" env HOME="$home" XDG_DATA_HOME="$home/data" \
    XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" \
    E2E_PID_FILE="$e2e_work/$label.pid" \
    dbus-run-session -- "$e2e_here/in-session.sh" "$@"
  e2e_wait_for 30 test -s "$e2e_work/$label.pid" || e2e_fail "$label: the program did not start (see its log)"
}

e2e_program_pid() { cat "$e2e_work/$1.pid"; }

# e2e_launch, then waits for the Day page: the first paint and the "Today" heading.
e2e_launch_day() { e2e_launch_day_as launched "$@"; }

# Opens the new-to-do pop-up through the head's "New to-do" of the program launched as $1.
e2e_open_new_todo() {
  e2e_a11y_click "$1" '^[0-9]+ push button \| New to-do \|' || e2e_fail "no New to-do button"
  e2e_a11y_wait "$1" '^[0-9]+ text \| What do you need to do\? \|' >/dev/null || e2e_fail "the new-to-do pop-up did not open"
}

# Runs a command in the environment of a home (a second launch, a hand-over) and waits for
# it, up to $2 seconds; prints nothing, returns its status.
e2e_run_in() {
  local home=$1 seconds=$2 log=$3
  shift 3
  env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" \
    timeout -k 5 "$seconds" "$@" >"$e2e_work/logs/$log.log" 2>&1 </dev/null
}

# Asks the program to quit (a termination request, as the desktop sends at log-out) and
# waits for its session to end; returns the program's exit status.
e2e_quit() {
  local label=$1 leader=$2 status=0
  e2e_no_prompt
  kill -TERM "$(e2e_program_pid "$label")" 2>/dev/null || true
  e2e_wait_for 30 bash -c '! kill -0 "$0" 2>/dev/null' "$leader" || e2e_fail "$label did not quit"
  wait "$leader" || status=$?
  return "$status"
}

# Fails when a keyring prompt is on screen: a launch must find its keyring unlocked.
e2e_no_prompt() {
  if xdotool search --onlyvisible --class 'prompter' >/dev/null 2>&1; then
    e2e_fail "a keyring prompt is on screen"
  fi
}

# Waits (up to $2 seconds, 60 by default) for a painted window, as the screenshot tool named
# in $e2e_screenshot_tool judges it, and keeps the screen as <name>.png.
e2e_painted() {
  "$e2e_screenshot_tool" "$e2e_work/shots/$1.png" "${2:-60}" >>"$e2e_work/logs/painted.log" 2>&1 \
    || e2e_fail "no window was painted ($1)"
}

# e2e_quit, which must end with status 0.
e2e_quit_cleanly() {
  local status=0
  e2e_quit "$1" "$2" || status=$?
  [ "$status" -eq 0 ] || e2e_fail "$1 ended with $status after a termination request"
}

# Saves a screenshot of the whole display as <name>.png.
e2e_shot() {
  [ -n "${DISPLAY:-}" ] || return 1
  timeout 20 import -display "$DISPLAY" -window root "$e2e_work/shots/$1.png" 2>>"$e2e_work/logs/import.log"
}

# Waits for a window whose name matches $1 to be mapped; prints its id.
e2e_window() {
  local name=$1 seconds=${2:-30} id=""
  local deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# Reads the store of a home after its program quit: e2e_sql <home> <bundle id> <query>.
e2e_sql() {
  sqlite3 -readonly -batch -noheader "$1/data/$2/Tev.sqlite" "$3"
}

# Writes one calendar object, <uid>.ics, into a calendar folder from its body lines:
# e2e_ics <calendar folder> <uid> <line>... (BEGIN:VEVENT ... END:VEVENT).
e2e_ics() {
  local folder=$1 uid=$2
  shift 2
  { printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tev e2e//EN\r\n'
    printf '%s\r\n' "$@"
    printf 'END:VCALENDAR\r\n'; } >"$folder/$uid.ics"
}

# Writes to the store of a home while its program is stopped (never while it runs: the program
# holds the store): e2e_sql_write <home> <bundle id> <statements>. Ids are 16-byte blobs and
# dates seconds since 2001, as the store writes them.
e2e_sql_write() {
  sqlite3 -batch "$1/data/$2/Tev.sqlite" "$3"
}

# Sets how the install of a home came in, in its defaults file, while its program is stopped:
# e2e_front_door <home> <bundle id> page|tour. First-run tip cards show only for "page"; a
# normal run without it counts as one that came in through the tour.
e2e_front_door() {
  python3 - "$1/config/$2/$2.json" "$3" <<'PY'
import json, os, sys
path, door = sys.argv[1], sys.argv[2]
try:
    with open(path) as f:
        root = json.load(f)
except FileNotFoundError:
    root = {"format": "tev.defaults", "version": 1, "values": {}}
root.setdefault("values", {})["TevFrontDoorPreview"] = {"string": door}
os.makedirs(os.path.dirname(path), exist_ok=True)
with open(path, "w") as f:
    json.dump(root, f)
PY
}

# Seconds since 2001 of the start of the local day <n> days from today (negative: before).
e2e_day_seconds() {
  echo $(( $(date -d "$(date +%F) $1 days 00:00" +%s) - 978307200 ))
}

# Prints the accessibility tree of the program started as <label> (see a11y-tree.py); the
# program must have been launched with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
e2e_a11y() {
  DBUS_SESSION_BUS_ADDRESS=$(cat "$e2e_work/$1.pid.bus") timeout 20 /usr/bin/python3 "$e2e_here/a11y-tree.py"
}

# Prints the words of <label>'s showing text objects: "<depth> <role> | <name> | <text>".
e2e_a11y_texts() {
  DBUS_SESSION_BUS_ADDRESS=$(cat "$e2e_work/$1.pid.bus") timeout 20 /usr/bin/python3 "$e2e_here/a11y-tree.py" --texts
}

# Waits up to $3 seconds for a line of e2e_a11y_texts to match $2.
e2e_a11y_text_wait() {
  local label=$1 pattern=$2 seconds=${3:-15}
  local deadline=$((SECONDS + seconds))
  until e2e_a11y_texts "$label" 2>>"$e2e_work/logs/a11y.log" | grep -qE -- "$pattern"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.3
  done
}

# Prints the object of <label> that holds the keyboard focus, as assistive technology reads it
# (one line of e2e_a11y's form; nothing when no object does).
e2e_a11y_focused() {
  DBUS_SESSION_BUS_ADDRESS=$(cat "$e2e_work/$1.pid.bus") timeout 20 /usr/bin/python3 "$e2e_here/a11y-tree.py" --focused
}

# e2e_expect_focus <label> <pattern> <when>: waits up to 10 s for the focused object's line to
# match the extended regular expression, else fails naming <when>.
e2e_expect_focus() {
  local got=""
  local deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    got=$(e2e_a11y_focused "$1" 2>>"$e2e_work/logs/a11y.log" | head -n1 || true)
    grep -qE -- "$2" <<<"$got" && return 0
    sleep 0.3
  done
  e2e_fail "the keyboard is on [$got], not on /$2/ ($3)"
}

# Waits up to $3 seconds for a line of <label>'s accessibility tree to match the extended
# regular expression $2; prints the matching lines.
e2e_a11y_wait() {
  local label=$1 pattern=$2 seconds=${3:-15} tree
  local deadline=$((SECONDS + seconds))
  while true; do
    tree=$(e2e_a11y "$label" 2>>"$e2e_work/logs/a11y.log" || true)
    if grep -E -- "$pattern" <<<"$tree"; then return 0; fi
    [ "$SECONDS" -lt "$deadline" ] || { printf '%s\n' "$tree" >"$e2e_work/logs/a11y-last.txt"; return 1; }
    sleep 0.3
  done
}

# Clicks the middle of the first showing object of <label> whose line matches $2, waiting up
# to $3 seconds for it, with mouse button $4 (1 unless given; 3 is a right click).
e2e_a11y_click() {
  local line x y w h
  line=$(e2e_a11y_wait "$1" "$2" "${3:-15}" | head -n1) || return 1
  IFS=, read -r x y w h <<<"${line##*| }"
  [ -n "$h" ] || return 1
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "${4:-1}"
}

# e2e_drag <x1> <y1> <x2> <y2>: presses the left button at the first point, moves to the
# second in steps of 4 points (a press becomes a drag after 4) and releases there.
e2e_drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 dx dy steps step
  dx=$((x2 - x1)) dy=$((y2 - y1))
  steps=$(( (${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / 4 ))
  [ "$steps" -ge 1 ] || steps=1
  xdotool mousemove "$x1" "$y1" mousedown 1
  for ((step = 1; step <= steps; step++)); do
    xdotool mousemove $((x1 + dx * step / steps)) $((y1 + dy * step / steps))
    sleep 0.01
  done
  sleep 0.2
  xdotool mouseup 1
}

# Exports TZ so that the local time of now is around noon: the open day is then the calendar
# day whatever hour the scenario runs at (the day boundary is an early-morning hour).
e2e_noon_zone() {
  local hour offset
  hour=$((10#$(date -u +%H)))
  offset=$((hour - 12))
  if [ "$offset" -ge 0 ]; then export TZ="Etc/GMT+$offset"; else export TZ="Etc/GMT$offset"; fi
}

# Sets e2e_zone_night and e2e_zone_morning to two Etc/GMT zones (offsets within -12..+14): in
# the first the local time now reads 01:00-03:59, so under the default day boundary (5 AM) the
# open day is the day before; in the second it is five hours later on the same date.
e2e_zone_pair() {
  local hour local_hour v offset name
  hour=$((10#$(date -u +%H)))
  e2e_zone_night="" e2e_zone_morning=""
  for local_hour in 2 1 3; do
    v=$(( ((local_hour - hour) % 24 + 24) % 24 ))
    for offset in "$v" $((v - 24)); do
      if [ "$offset" -ge -12 ] && [ "$offset" -le 9 ]; then
        e2e_zone_night=$(_e2e_gmt_zone "$offset")
        e2e_zone_morning=$(_e2e_gmt_zone $((offset + 5)))
        return 0
      fi
    done
  done
  e2e_fail "no zone pair for UTC hour $hour"
}
# The Etc/GMT zone of UTC+<offset> (its name's sign is reversed).
_e2e_gmt_zone() {
  if [ "$1" -eq 0 ]; then echo Etc/GMT
  elif [ "$1" -gt 0 ]; then echo "Etc/GMT-$1"
  else echo "Etc/GMT+${1#-}"; fi
}

# Waits up to $3 seconds until no line of <label>'s accessibility tree matches $2.
e2e_a11y_gone() {
  local label=$1 pattern=$2 seconds=${3:-15}
  local deadline=$((SECONDS + seconds))
  while e2e_a11y "$label" 2>>"$e2e_work/logs/a11y.log" | grep -qE -- "$pattern"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.3
  done
}

# The Day list's rows of <label> as read aloud ("<n>. <title>"), top to bottom.
e2e_plan_rows() {
  e2e_a11y "$1" | grep -E '^[0-9]+ push button \| [0-9]+\. ' | sed -E 's/^[0-9]+ push button \| ([^|]*) \|.*/\1/'
}

# e2e_expect_rows <label> <rows> <when>: waits up to 15 s for the Day list to show exactly
# these rows (newline-separated), else fails naming <when>.
e2e_expect_rows() {
  local got=""
  local deadline=$((SECONDS + 15))
  while [ "$SECONDS" -lt "$deadline" ]; do
    got=$(e2e_plan_rows "$1" || true)
    [ "$got" = "$2" ] && return 0
    sleep 0.3
  done
  e2e_fail "the Day list shows [$got], not [$2] ($3)"
}

# The test-backend build's control channel (its --test-control pipe, see
# TestBackendBuildControl.h). e2e_control_pipe <label> makes the pipe and prints its path.
e2e_control_pipe() {
  mkfifo "$e2e_work/$1.control"
  echo "$e2e_work/$1.control"
}

# e2e_control <label> <command>: sends one command line to the instance.
e2e_control() { printf '%s\n' "$2" >"$e2e_work/$1.control"; }

# e2e_answered <label> <line>: the instance has printed exactly that line.
e2e_answered() { grep -qxF -- "$2" "$e2e_work/logs/$1.log"; }

# e2e_ask <label> <command> <last line>: sends the command and prints its answer, the lines
# the instance printed after it up to (without) the last line, waiting up to 10 s for it.
e2e_ask() {
  local log="$e2e_work/logs/$1.log" from
  from=$(($(wc -l <"$log") + 1))
  e2e_control "$1" "$2"
  e2e_wait_for 10 bash -c 'tail -n +"$0" "$1" | grep -qxF -- "$2"' "$from" "$log" "$3" || return 1
  tail -n +"$from" "$log" | awk -v last="$3" '$0 == last { exit } { print }'
}

# What the scenarios that read the planner need: local noon and the accessibility bridge on.
e2e_planner_session() {
  e2e_noon_zone
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# The open pop-up menu of an instance, read through its control channel.
# e2e_menu_items <label>: the menu's lines ("item [checked] <title>|<x>,<y>", "separator").
e2e_menu_items() { e2e_ask "$1" popup-menu "end menu"; }
# e2e_menu_wait <label> <title pattern>: waits up to 10 s for the open menu to hold a matching
# item; prints it.
e2e_menu_wait() {
  local deadline=$((SECONDS + 10)) line
  while [ "$SECONDS" -lt "$deadline" ]; do
    line=$(e2e_menu_items "$1" | grep -E "^item $2\|" | head -n1 || true)
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.3
  done
  return 1
}
e2e_menu_closed() { [ -z "$(e2e_menu_items "$1")" ]; }
# e2e_menu_click <label> <title pattern>: clicks the open menu's matching item.
e2e_menu_click() {
  local line x y
  line=$(e2e_menu_wait "$1" "$2") || return 1
  IFS=, read -r x y <<<"${line##*|}"
  xdotool mousemove "$x" "$y" click 1
}

# --- Steps several scenarios share ---

# e2e_calendar_folder <home>: makes the calendar "Personal" in the home's default folder of
# calendars and prints its path (write its events with e2e_ics).
e2e_calendar_folder() {
  local folder="$1/data/calendars/personal"
  mkdir -p "$folder"
  printf 'Personal' >"$folder/displayname"
  printf '%s\n' "$folder"
}

# e2e_allow_calendar <label>: grants calendar access from the Day page's "New event": "Allow",
# then Escape closes the new-event pop-up that follows, adding no event.
e2e_allow_calendar() {
  e2e_a11y_click "$1" '^[0-9]+ push button \| New event \|' || e2e_fail "no New event button"
  e2e_a11y_click "$1" '^[0-9]+ push button \| Allow \|' || e2e_fail "calendar access was not asked for"
  e2e_a11y_wait "$1" '\| Event name \|' >/dev/null || e2e_fail "the new-event pop-up did not open"
  xdotool key Escape
  e2e_a11y_gone "$1" '\| Event name \|' || e2e_fail "Escape did not close the new-event pop-up"
}

# e2e_add_todos <label> <title>...: types the to-dos into the Day page's "New to-do" pop-up one
# after another, each waited for as a numbered row of the list (a title is matched as a
# pattern: plain words); Escape then closes the pop-up.
e2e_add_todos() {
  local label=$1 title
  shift
  e2e_open_new_todo "$label"
  for title in "$@"; do
    xdotool type --delay 15 "$title"
    xdotool key Return
    e2e_a11y_wait "$label" "\\| [0-9]\\. $title \\|" >/dev/null || e2e_fail "the to-do \"$title\" was not added"
  done
  xdotool key Escape
  e2e_a11y_gone "$label" 'What do you need to do' || e2e_fail "Escape did not close the pop-up"
}

# e2e_launch_day_as <screenshot> <label> <home> <program> [arguments...]: e2e_launch_day with
# the first paint kept as <screenshot>.png, so that a relaunch keeps its own.
e2e_launch_day_as() {
  local shot=$1
  shift
  e2e_launch "$@"
  e2e_painted "$shot"
  e2e_a11y_wait "$1" '^[0-9]+ heading \| Today \|' >/dev/null || e2e_fail "the Day page is not shown ($shot)"
}

# e2e_headings <label> <names>: the page headings of <label> showing now, one per line, among
# those whose words match the extended regular expression <names> ("Today|Tomorrow").
e2e_headings() { e2e_a11y "$1" | grep -E "^[0-9]+ heading \\| ($2) \\|" || true; }

# e2e_one_heading <label> <names> <heading> <when>: waits up to 10 s for exactly one of those
# headings to show, reading <heading>, else fails naming <when>.
e2e_one_heading() {
  local got=""
  local deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    got=$(e2e_headings "$1" "$2")
    if [ "$(grep -c . <<<"$got")" -eq 1 ] && grep -qE "^[0-9]+ heading \\| $3 \\|" <<<"$got"; then return 0; fi
    sleep 0.3
  done
  e2e_fail "the headings are [$got], not one \"$3\" ($4)"
}

# e2e_dark_portal <label> <portal stand-in>: starts the appearance portal stand-in on the
# session bus of <label>, reading dark, and waits until the program can have read it. File
# descriptor 7 then takes the next readings: "2" light, "1" dark.
e2e_dark_portal() {
  mkfifo "$e2e_work/portal.in"
  e2e_spawn "$e2e_work/logs/portal.log" env DBUS_SESSION_BUS_ADDRESS="$(cat "$e2e_work/$1.pid.bus")" \
    bash -c 'exec "$0" 1 <"$1"' "$2" "$e2e_work/portal.in"
  exec 7>"$e2e_work/portal.in"
  e2e_wait_for 10 grep -qx ready "$e2e_work/logs/portal.log" || e2e_fail "the portal stand-in did not start"
  sleep 1.5
}

# e2e_apart <label> <when> <pattern>...: the first showing object of <label> that matches each
# extended regular expression stands apart from the others: no two of their rectangles overlap
# (edges may touch). Fails naming the pair, or the pattern nothing matched, with <when>.
e2e_apart() {
  local label=$1 when=$2 tree line pattern clash
  local rects=()
  shift 2
  tree=$(e2e_a11y "$label" 2>>"$e2e_work/logs/a11y.log" || true)
  for pattern in "$@"; do
    line=$(grep -E -- "$pattern" <<<"$tree" | head -n1 || true)
    [ -n "$line" ] || e2e_fail "nothing reads /$pattern/ at $when"
    rects+=("${line##*| }"$'\t'"$line")
  done
  clash=$(python3 - "${rects[@]}" <<'PY'
import sys
boxes = []
for arg in sys.argv[1:]:
    rect, line = arg.split("\t", 1)
    x, y, w, h = (int(v) for v in rect.split(","))
    boxes.append((x, y, x + w, y + h, line))
for i, a in enumerate(boxes):
    for b in boxes[i + 1:]:
        if min(a[2], b[2]) > max(a[0], b[0]) and min(a[3], b[3]) > max(a[1], b[1]):
            print(f"[{a[4]}] overlaps [{b[4]}]")
            sys.exit(0)
PY
)
  [ -z "$clash" ] || e2e_fail "at $when $clash"
}

# Narrows the program's window to 1000x800, too narrow for an item's page beside its list.
e2e_narrow_window() {
  local window
  window=$(e2e_window Tev) || e2e_fail "no window to narrow"
  xdotool windowsize "$window" 1000 800
  sleep 0.5
}

# e2e_defaults_value <home> <bundle id> <key>: the key's value in the home's defaults file, as
# JSON ("no file" while there is none).
e2e_defaults_value() {
  python3 - "$1/config/$2/$2.json" "$3" <<'PY'
import json, sys
try:
    with open(sys.argv[1]) as f:
        print(json.dumps(json.load(f).get("values", {}).get(sys.argv[2])))
except FileNotFoundError:
    print("no file")
PY
}

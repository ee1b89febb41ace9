#!/usr/bin/env bash
# Launches Tev through scripts/run on a virtual X display: a window must show (checked on a
# screenshot), a second launch must hand over to the first and end with status 0, and a
# termination request must end the first copy cleanly.
set -euo pipefail
source_dir=$1
build_dir=$2
screenshot_tool=$3
screenshot=$4

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 1600x1000x24 -br -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
unset XCTestConfigurationFilePath QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export DISPLAY=":$display" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
  XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"

TEV_BUILD_DIR="$build_dir" "$source_dir/scripts/run" >"$work/run.log" 2>&1 &
app_pid=$!

if ! "$screenshot_tool" "$screenshot" 240; then
  echo "no window showed; scripts/run said:" >&2
  cat "$work/run.log" >&2
  exit 1
fi

status=0
timeout 30 "$build_dir/TevMac" >"$work/second.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "the second launch ended with $status" >&2
  cat "$work/second.log" >&2
  exit 1
fi
kill -0 "$app_pid" || { echo "the first copy is gone after the hand-over" >&2; exit 1; }

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
if [ "$status" -ne 0 ]; then
  echo "the first copy ended with $status after a termination request" >&2
  cat "$work/run.log" >&2
  exit 1
fi
echo "window shown ($screenshot), hand-over and quit clean"

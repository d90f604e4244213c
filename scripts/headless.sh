#!/usr/bin/env bash
# headless.sh [--screenshot FILE] [--seconds N] -- COMMAND...
# Starts Xvfb with openbox, runs COMMAND inside a new network namespace (loopback only) for N
# seconds, optionally writes a screenshot of the screen, then stops everything.
set -euo pipefail
shot="" seconds=6
while (($#)); do
  case "$1" in
    --screenshot) shot=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

display_num=$((100 + RANDOM % 800))
while [ -e /tmp/.X11-unix/X$display_num ]; do display_num=$((display_num + 1)); done
export DISPLAY=:$display_num
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "${app:-}" "${wm:-}" "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$display_num ] && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

"$(dirname "$0")/in-netns.sh" "$@" &
app=$!
sleep "$seconds"
if [ -n "$shot" ]; then
  import -display "$DISPLAY" -window root "$shot"
fi
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true

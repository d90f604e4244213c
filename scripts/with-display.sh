#!/usr/bin/env bash
# with-display.sh COMMAND...
# Runs COMMAND with DISPLAY set to a fresh Xvfb screen managed by openbox, then stops both.
# Exits with COMMAND's status.
set -uo pipefail
display_num=$((100 + RANDOM % 800))
while [ -e /tmp/.X11-unix/X$display_num ] || [ -e /tmp/.X$display_num-lock ]; do
  display_num=$((display_num + 1))
done
export DISPLAY=:$display_num
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display_num ] && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
"$@"
status=$?
kill "$wm" "$xvfb" 2>/dev/null
wait "$wm" "$xvfb" 2>/dev/null
exit $status

#!/usr/bin/env bash
# headless.sh [--screenshot FILE] [--seconds N] -- COMMAND...
# Runs COMMAND for N seconds on a fresh Xvfb screen (with openbox), inside a new network
# namespace that has only loopback, optionally writes a screenshot, then stops everything.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
shot="" seconds=6
while (($#)); do
  case "$1" in
    --screenshot) shot=$(realpath -m "$2"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
export SHOT=$shot SECONDS_TO_RUN=$seconds IN_NETNS=$here/in-netns.sh
exec "$here/with-display.sh" bash -c '
  "$IN_NETNS" "$@" &
  app=$!
  sleep "$SECONDS_TO_RUN"
  [ -z "$SHOT" ] || import -display "$DISPLAY" -window root "$SHOT"
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  exit 0' headless "$@"

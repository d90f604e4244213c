#!/usr/bin/env bash
# run.sh APP_BINARY
# Runs the end-to-end tests against the real application, each file on a fresh Xvfb screen (with
# openbox) inside a network namespace of its own, so that no file inherits another's window state.
# A file that fails is run once more on a fresh screen before it counts as failed.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
export VANTOR_APP=$(realpath "$1")
cd "$here"
failed=0
for file in "$here"/*.test.mjs; do
  started=$SECONDS
  for attempt in 1 2; do
    if timeout 400 ../../scripts/with-display.sh ../../scripts/in-netns.sh \
      node --test --test-timeout=300000 "$file"; then
      break
    fi
    if [ "$attempt" = 2 ]; then failed=$((failed + 1)); else echo "retrying $(basename "$file") on a fresh screen"; fi
  done
  echo "$(basename "$file"): $((SECONDS - started)) s"
done
exit $((failed > 0))

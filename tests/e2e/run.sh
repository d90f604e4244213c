#!/usr/bin/env bash
# run.sh APP_BINARY
# Runs the end-to-end tests against the real application, each file on a fresh Xvfb screen (with
# openbox) inside a network namespace of its own, so that no file inherits another's window state.
# A file that fails is run once more on a fresh screen before it counts as failed.
# VANTOR_E2E_JOBS files (1 by default) run side by side; each file's output is printed when it ends.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
export VANTOR_APP=$(realpath "$1")
cd "$here"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run_file() {
  local file=$1 started=$SECONDS attempt
  for attempt in 1 2; do
    if timeout 400 ../../scripts/with-display.sh ../../scripts/in-netns.sh \
      node --test --test-timeout=300000 "$file"; then
      echo "$(basename "$file"): $((SECONDS - started)) s"
      return 0
    fi
    [ "$attempt" = 1 ] && echo "retrying $(basename "$file") on a fresh screen"
  done
  echo "$(basename "$file"): $((SECONDS - started)) s, failed"
  return 1
}

failed=0
running=0
for file in "$here"/*.test.mjs; do
  if ((running >= ${VANTOR_E2E_JOBS:-1})); then
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
  fi
  name=$(basename "$file")
  { run_file "$file" >"$out/$name.log" 2>&1; status=$?; cat "$out/$name.log"; exit $status; } &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=$((failed + 1))
  running=$((running - 1))
done
exit $((failed > 0))

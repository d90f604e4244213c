#!/usr/bin/env bash
# run.sh APP_BINARY
# Runs the end-to-end tests against the real application under Xvfb (with openbox), inside a
# network namespace of their own.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
export VANTOR_APP=$(realpath "$1")
cd "$here"
exec ../../scripts/with-display.sh ../../scripts/in-netns.sh \
  node --test --test-concurrency=1 --test-timeout=300000 "$here"/*.test.mjs

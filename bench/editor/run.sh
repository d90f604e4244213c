#!/usr/bin/env bash
# run.sh APP_BINARY — the plan editor benchmark in Chromium and, under Xvfb in a network namespace of
# its own, in the real application. APP_BINARY must be a build with -DVANTOR_TEST_HOOKS=ON.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
export VANTOR_APP=$(realpath "$1")
exec "$here/../../scripts/with-display.sh" "$here/../../scripts/in-netns.sh" node "$here/bench.mjs"

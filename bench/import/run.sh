#!/usr/bin/env bash
# run.sh APP_BINARY — the drawing import benchmark in the application (a testing build,
# -DVANTOR_TEST_HOOKS=ON) under Xvfb in a network namespace of its own.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
export VANTOR_APP=$(realpath "$1")
"$here/../../scripts/with-display.sh" "$here/../../scripts/in-netns.sh" node "$here/bench.mjs"

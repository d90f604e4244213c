#!/usr/bin/env bash
# run.sh APP_BINARY — the report benchmark, under Xvfb in a network namespace of its own.
# APP_BINARY must be a build with -DVANTOR_TEST_HOOKS=ON.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
export VANTOR_APP=$(realpath "$1")
exec "$here/../../scripts/with-display.sh" "$here/../../scripts/in-netns.sh" node "$here/bench.mjs"

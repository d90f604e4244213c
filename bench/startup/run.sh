#!/usr/bin/env bash
# run.sh BUILD_DIR — the start-up benchmark, under Xvfb in a network namespace of its own.
# BUILD_DIR must be a build with -DVANTOR_TEST_HOOKS=ON (its vantor and bench_bare_window).
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "${1:-build/test}")
export VANTOR_APP="$build/vantor" VANTOR_BARE_WINDOW="$build/bench/startup/bench_bare_window"
exec "$here/../../scripts/with-display.sh" "$here/../../scripts/in-netns.sh" node "$here/bench.mjs"

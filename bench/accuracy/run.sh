#!/usr/bin/env bash
# run.sh [APP_BINARY] — the accuracy views' and the accuracy planner's benchmark in Chromium and,
# given a testing build (-DVANTOR_TEST_HOOKS=ON), in the application itself under Xvfb in a
# network namespace of its own.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
exec "$here/../run-engines.sh" "$here/bench.mjs" "$@"

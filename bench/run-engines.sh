#!/usr/bin/env bash
# run-engines.sh BENCH_MJS [APP_BINARY] — a page benchmark in Chromium and, given a testing build
# (-DVANTOR_TEST_HOOKS=ON), in the application itself under Xvfb in a network namespace of its own.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
bench=$1
shift
node "$bench" chromium
if [ $# -ge 1 ]; then
  export VANTOR_APP=$(realpath "$1")
  "$here/../scripts/with-display.sh" "$here/../scripts/in-netns.sh" node "$bench" app
fi

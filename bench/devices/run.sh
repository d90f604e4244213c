#!/usr/bin/env bash
# The locator page at scale, in the real application (a testing build) against devsim inside a
# network namespace of its own, and the same page in Chromium with a fake host. Prints:
#   - discovery of 1,000 locators: time until every row is shown, rows lost;
#   - frame times while the 1,000-row table scrolls and 100 rows a second are updated;
#   - a 1 MiB firmware image to 200 locators at once: time until all report success, and the
#     file server's throughput.
#
# Usage: bench/devices/run.sh BUILD_DIR   (BUILD_DIR holds vantor and tools/devsim/devsim)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/test}
if [ -z "${VANTOR_BENCH_IN_NETNS:-}" ]; then
  export VANTOR_BENCH_IN_NETNS=1
  exec scripts/in-netns.sh "$0" "$build"
fi
# A thousand locators hold a thousand sockets.
ulimit -n 8192
VANTOR_APP=$(realpath "$build/vantor") DEVSIM=$(realpath "$build/tools/devsim/devsim") \
  scripts/with-display.sh node bench/devices/app.mjs
(cd ui && node ../bench/devices/chromium.mjs)

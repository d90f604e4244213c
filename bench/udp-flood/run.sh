#!/usr/bin/env bash
# 50,000 datagrams of 100 bytes a second for 10 s from devsim, inside a network namespace of
# its own. Prints received/sent and the order check:
#   1. at the host's UDP link (events as the link emits them), always;
#   2. at the page, when the application is given, beside the link's figure of the same run, with
#      "holds" or "short" for the goal: every datagram reaches the page, in order.
#
# Usage: bench/udp-flood/run.sh [BUILD_DIR] [--app APP] [--rate N] [--seconds S]
#   APP            the application binary, built with -DVANTOR_TEST_HOOKS=ON
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/release app="" rate=50000 seconds=10
while (($#)); do
  case "$1" in
    --app) app=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) build=$1; shift ;;
  esac
done
sent=$(awk -v r="$rate" -v s="$seconds" 'BEGIN { printf "%d", r * s }')

if [ -z "${VANTOR_BENCH_IN_NETNS:-}" ]; then
  if [ ! -x "$build/bench/udp-flood/bench_udp_link_flood" ] || [ ! -x "$build/tools/devsim/devsim" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTOR_GUI=OFF -DVANTOR_TESTS=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target bench_udp_link_flood devsim >/dev/null
  fi
  export VANTOR_BENCH_IN_NETNS=1
  exec scripts/in-netns.sh "$0" "$build" --app "$app" \
    --rate "$rate" --seconds "$seconds"
fi

link=$("$build/bench/udp-flood/bench_udp_link_flood" "$build/tools/devsim/devsim" "$rate" "$seconds")
echo "$link"
link_received=$(sed -n 's/^host link: received \([0-9]*\) of.*/\1/p' <<<"$link")

[ -n "$app" ] || { echo "page: skipped (no --app given)"; exit 0; }

# The page-level figure: the application (a testing build, driven through WebDriver) runs under
# Xvfb in this namespace; its page counts the "udp" events and checks their sequence numbers.
VANTOR_APP=$(realpath "$app") DEVSIM=$(realpath "$build/tools/devsim/devsim") RATE=$rate SECONDS_TO_FLOOD=$seconds LINK_RECEIVED=$link_received \
  scripts/with-display.sh node bench/udp-flood/page.mjs

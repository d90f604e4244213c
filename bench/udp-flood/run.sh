#!/usr/bin/env bash
# 20,000 datagrams of 100 bytes a second for 10 s from devsim, inside a network namespace of
# its own. Prints received/sent and the order check:
#   1. at the host's UDP link (events as the link emits them), always;
#   2. at the page, when the application and a way to read the page's count are given.
#
# Usage: bench/udp-flood/run.sh [BUILD_DIR] [--app APP --count-command CMD] [--rate N] [--seconds S]
#   APP            the application binary (it prints "udp socket bound to port N" on start-up)
#   CMD            a command run after the flood that prints "received N ordered yes|no": what the
#                  page's "udp" listener counted and whether the sequence numbers (bytes 4-11,
#                  big-endian, after "FLOD") came in order
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/release app="" count_command="" rate=20000 seconds=10
while (($#)); do
  case "$1" in
    --app) app=$2; shift 2 ;;
    --count-command) count_command=$2; shift 2 ;;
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
  exec scripts/in-netns.sh "$0" "$build" --app "$app" --count-command "$count_command" \
    --rate "$rate" --seconds "$seconds"
fi

"$build/bench/udp-flood/bench_udp_link_flood" "$build/tools/devsim/devsim" "$rate" "$seconds"

[ -n "$app" ] || { echo "page: skipped (no --app given)"; exit 0; }
[ -n "$count_command" ] || { echo "page: skipped (no --count-command given)"; exit 0; }

# The page-level figure. The application runs under Xvfb in this namespace; its UDP port is read
# from its start-up line, devsim floods that port, and CMD reads what the page counted.
work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 0.5
DISPLAY=$display "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
for _ in $(seq 200); do grep -q 'udp socket bound to port' "$work/app.out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -nE 's/^udp socket bound to port ([0-9]+)$/\1/p' "$work/app.out" | head -1)
[ -n "$port" ] || { echo "page: the application did not bind its UDP socket"; exit 1; }
"$build/tools/devsim/devsim" --flood "127.0.0.1:$port" --rate "$rate" --seconds "$seconds" >/dev/null
sleep 1
read -r _ received _ ordered < <(eval "$count_command")
awk -v r="$received" -v s="$sent" -v o="$ordered" \
  'BEGIN { printf "page: received %d of %d datagrams (%.2f%%), in order: %s\n", r, s, 100 * r / s, o }'

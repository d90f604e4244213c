#!/usr/bin/env bash
# The Range table through curl against the file server (a 1000-byte file): status, Content-Range
# and the exact bytes. Runs inside a network namespace of its own. Usage: curl_ranges.sh SERVER
set -uo pipefail
server=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
head -c 1000 /dev/urandom >"$work/fw.bin"
"$server" "$work/fw.bin" fw.bin >"$work/out" &
pid=$!
for _ in $(seq 100); do grep -q '^port ' "$work/out" 2>/dev/null && break; sleep 0.05; done
port=$(awk '/^port /{print $2}' "$work/out")
failures=0

# range | status | Content-Range | first byte | byte count
while IFS='|' read -r range status content_range from count; do
  args=(-s -D "$work/head" -o "$work/body")
  [ "$range" = "none" ] || args+=(-H "Range: $range")
  curl "${args[@]}" "http://127.0.0.1:$port/fw.bin"
  got_status=$(awk 'NR==1{print $2}' "$work/head")
  got_range=$(tr -d '\r' <"$work/head" | awk -F': ' 'tolower($1)=="content-range"{print $2}')
  expected_body=$(tail -c +$((from + 1)) "$work/fw.bin" | head -c "$count" | od -An -tx1 | tr -d ' \n')
  got_body=$(od -An -tx1 <"$work/body" | tr -d ' \n')
  if [ "$got_status" != "$status" ] || [ "$got_range" != "$content_range" ] || [ "$got_body" != "$expected_body" ]; then
    echo "Range $range: got $got_status [$got_range] $(stat -c %s "$work/body") bytes; expected $status [$content_range] $count bytes"
    failures=$((failures + 1))
  fi
done <<'TABLE'
none|200||0|1000
0-100|206|bytes 0-100/1000|0|100
900-|206|bytes 900-1000/1000|900|100
-100|206|bytes 0-100/1000|0|100
500-1000|206|bytes 500-1000/1000|500|500
bytes=200-300|206|bytes 0-300/1000|0|300
abc|200||0|1000
800-5000|206|bytes 800-1000/1000|800|200
500-100|416|bytes */1000|0|0
1001-|416|bytes */1000|0|0
TABLE

status=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/missing.bin")
[ "$status" = 404 ] || { echo "unregistered name: $status"; failures=$((failures + 1)); }
status=$(curl -s -o /dev/null -w '%{http_code}' -X POST "http://127.0.0.1:$port/fw.bin")
[ "$status" = 405 ] || { echo "POST: $status"; failures=$((failures + 1)); }
[ "$failures" = 0 ] && echo "all answers as written"
exit $((failures > 0))

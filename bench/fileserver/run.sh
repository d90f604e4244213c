#!/usr/bin/env bash
# Serves a 1 MiB image to 100 concurrent keep-alive clients, first with the application's file
# server and then with nginx (Debian's, same file, same machine, same run), and prints both
# throughputs and their ratio (goal: at least 0.7). Everything runs inside a network namespace
# of its own.
# Usage: bench/fileserver/run.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
seconds=${2:-10}
connections=100

if [ -z "${VANTOR_BENCH_IN_NETNS:-}" ]; then
  if ! command -v nginx >/dev/null; then
    # Debian starts nginx on port 80 when it is installed; keep it from starting at all.
    restore=""
    if [ ! -e /usr/sbin/policy-rc.d ]; then
      printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d && chmod +x /usr/sbin/policy-rc.d
      restore=yes
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nginx-light >/dev/null
    [ -n "$restore" ] && rm -f /usr/sbin/policy-rc.d
  fi
  if [ ! -x "$build/bench/fileserver/bench_serve_file" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTOR_GUI=OFF -DVANTOR_TESTS=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target bench_serve_file bench_fetch_load >/dev/null
  fi
  VANTOR_BENCH_IN_NETNS=1 exec scripts/in-netns.sh "$0" "$build" "$seconds"
fi

work=$(mktemp -d)
chmod 755 "$work" # nginx's workers read the file as an unprivileged user
cleanup() {
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
head -c $((1 << 20)) /dev/urandom >"$work/image.bin"

# The application's file server.
"$build/bench/fileserver/bench_serve_file" "$work/image.bin" image.bin >"$work/serve.out" &
server=$!
for _ in $(seq 100); do grep -q '^port ' "$work/serve.out" 2>/dev/null && break; sleep 0.05; done
port=$(awk '/^port /{print $2}' "$work/serve.out")
curl -sf "http://127.0.0.1:$port/image.bin" | cmp - "$work/image.bin"
ours=$("$build/bench/fileserver/bench_fetch_load" 127.0.0.1 "$port" /image.bin $connections "$seconds")
kill "$server"; wait "$server" 2>/dev/null || true; server=""

# nginx with the same file, as many workers as cores.
mkdir -p "$work/html" && cp "$work/image.bin" "$work/html/" && chmod -R a+rX "$work/html"
cat >"$work/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  server { listen 127.0.0.1:8081; root $work/html; }
}
CONF
nginx -c "$work/nginx.conf" -p "$work"
for _ in $(seq 100); do curl -sf -o /dev/null "http://127.0.0.1:8081/image.bin" && break; sleep 0.05; done
theirs=$("$build/bench/fileserver/bench_fetch_load" 127.0.0.1 8081 /image.bin $connections "$seconds")

rate() { sed -E 's/.*MiB\/s ([0-9.]+).*/\1/' <<<"$1"; }
echo "file server: $ours"
echo "nginx:       $theirs"
awk -v a="$(rate "$ours")" -v b="$(rate "$theirs")" \
  'BEGIN { printf "file server / nginx throughput: %.2f (goal >= 0.70)\n", a / b }'

#!/usr/bin/env bash
# Relay benchmarks, side by side in one run (a few minutes at most):
#   1. a 1 GiB body on loopback: direct from the origin, through the relay,
#      and through nginx as a plain reverse proxy; throughput and peak memory
#   2. 200 concurrent image requests: direct and through the relay
#   3. proxy_stream of a 4 MiB segment: raw bytes against a JSON array of numbers
# The origin is nginx serving files from a temporary folder. Installs
# nginx-light when it is missing (it is not a dependency of the application).
#   bench/relay/run.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}

if ! command -v nginx >/dev/null && [ ! -x /usr/sbin/nginx ]; then
  apt-get install -y --no-install-recommends nginx-light >/dev/null
fi
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$build/bench/relay/relay_bench" ] || cmake --build "$build" -j2 --target relay_bench
bench=$build/bench/relay/relay_bench

work=$(mktemp -d /tmp/kestro-relay-bench.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

mkdir -p "$work/www" "$work/tmp"
head -c 1G /dev/zero > "$work/www/big.ts"
head -c 20K /dev/urandom > "$work/www/logo.png"
head -c 4M /dev/urandom > "$work/www/seg.ts"
chmod -R a+rX "$work"

origin_port=$(free_port)
proxy_port=$(free_port)
start_nginx() {  # name, server block
  cat > "$work/$1.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/$1.pid;
error_log $work/$1.error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $work/tmp/$1-body;
  proxy_temp_path $work/tmp/$1-proxy;
  $2
}
CONF
  "$nginx" -p "$work" -c "$work/$1.conf" &
  pids+=($!)
}
start_nginx origin "server { listen 127.0.0.1:$origin_port; root $work/www; }"
start_nginx proxy "upstream origin { server 127.0.0.1:$origin_port; keepalive 16; }
  server { listen 127.0.0.1:$proxy_port;
    location / { proxy_pass http://origin; proxy_http_version 1.1; proxy_set_header Connection \"\"; } }"

mkfifo "$work/relay.in"
"$bench" serve < "$work/relay.in" > "$work/relay.out" &
pids+=($!)
relay_pid=$!
exec 3> "$work/relay.in"
for _ in $(seq 100); do [ -s "$work/relay.out" ] && break; sleep 0.1; done
read -r relay_port token < "$work/relay.out"
for port in "$origin_port" "$proxy_port"; do
  for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/logo.png" && break; sleep 0.1; done
done

enc() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$1"; }
big="http://127.0.0.1:$origin_port/big.ts"
relay_big="http://127.0.0.1:$relay_port/stream?url=$(enc "$big")&token=$token"
measure() {  # label url
  curl -s -o /dev/null -w "%{size_download} %{time_total}" "$2" |
    awk -v l="$1" '{ printf "  %-22s %6.0f MB/s  (%d bytes in %.2f s)\n", l, $1/$2/1e6, $1, $2 }'
}
nginx_worker() { pgrep -P "$(cat "$work/proxy.pid")" | head -1; }

echo "== 1 GiB body on loopback (curl to /dev/null; origin: nginx, sendfile)"
echo "   relay: relay_bench serve (backlog 128); proxy: nginx $("$nginx" -v 2>&1 | sed 's/.*\///'), 1 worker, proxy_pass with keepalive"
for round in 1 2; do
  echo " round $round"
  measure "direct" "$big"
  measure "through the relay" "$relay_big"
  measure "through nginx" "http://127.0.0.1:$proxy_port/big.ts"
done
echo "  nginx proxy worker peak memory: $(grep VmHWM /proc/"$(nginx_worker)"/status | awk '{printf "%.1f MiB", $2/1024}')"

echo "== 200 concurrent image requests (20 KiB each)"
overflows() { nstat -az TcpExtListenOverflows 2>/dev/null | awk '/ListenOverflows/ {print $2}'; }
before=$(overflows)
"$bench" images "$relay_port" "$token" "http://127.0.0.1:$origin_port/logo.png" 200
echo "  listen-queue overflows during the burst: $(( $(overflows) - before ))"
# The same burst against a relay with nginx's listen backlog (511) shows
# what the 128-connection backlog costs: dropped SYNs come back after 1 s.
mkfifo "$work/relay511.in"
"$bench" serve 511 < "$work/relay511.in" > "$work/relay511.out" &
pids+=($!)
exec 4> "$work/relay511.in"
for _ in $(seq 100); do [ -s "$work/relay511.out" ] && break; sleep 0.1; done
read -r port511 token511 < "$work/relay511.out"
echo "  relay with backlog 511:"
"$bench" images "$port511" "$token511" "http://127.0.0.1:$origin_port/logo.png" 200

exec 4>&-
exec 3>&-
wait "$relay_pid" 2>/dev/null || true
echo "  relay process peak memory (after everything above): $(awk '/peak_rss_kib/ {printf "%.1f MiB", $2/1024}' "$work/relay.out")"

echo "== proxy_stream of a 4 MiB segment: raw bytes vs a JSON array of numbers"
"$bench" segment "http://127.0.0.1:$origin_port/seg.ts" "$work/seg.json"
node "$root/bench/relay/decode_segment.mjs" "$work/www/seg.ts" "$work/seg.json"

#!/usr/bin/env bash
# In-window playback through the relay: a development build of the
# application loads index.html from port 1420, asks get_proxy_url for a
# generated clip, plays it in a <video>, and reports what happened:
#   {"port":…,"proxyUrl":…,"video":"played 1.0 s","fetchStatus":200,
#    "proxyStream":"true 105656","withoutToken":403}
#   bench/relay/play_check/run.sh   (builds /tmp/kestro-dev-build when missing)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
dev=/tmp/kestro-dev-build
[ -x "$dev/kestroipt" ] || { cmake -S "$root" -B "$dev" -DKESTRO_DEV_SERVER=ON -DKESTRO_BUILD_TESTS=OFF >/dev/null &&
                              cmake --build "$dev" -j2 --target kestroipt; }
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$here/index.html" "$work/"
ffmpeg -loglevel error -f lavfi -i testsrc=duration=5:size=320x240:rate=25 -f lavfi -i sine=duration=5 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart "$work/clip.mp4"
ffmpeg -loglevel error -i "$work/clip.mp4" -c copy -f mpegts "$work/clip.ts"
python3 "$here/serve.py" "$work" "$work/report.json" &
server=$!
HOME="$work/home" timeout 60 xvfb-run -a dbus-run-session -- timeout 45 "$dev/kestroipt" >"$work/app.log" 2>&1 &
for _ in $(seq 50); do [ -s "$work/report.json" ] && break; sleep 1; done
cat "$work/report.json" 2>/dev/null || echo "no report"
echo

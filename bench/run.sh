#!/usr/bin/env bash
# Benchmarks of the core's source access (not part of the test run):
#  1. M3U parser throughput on generated playlists of 100k and 500k entries
#     (tidy ones, and ones shaped like downloaded playlists: CRLF, blank
#     lines, #EXTVLCOPT and other directives, "|User-Agent=" options, long
#     tokenised addresses, thousands of groups) and on the real sample
#     playlist, next to a plain newline scan of each file and
#     the npm parsers m3u-parser-generator, iptv-playlist-parser and
#     @iptv/playlist on the same files (each entry checked);
#  2. get_live_streams on a 50 MB answer from the fake panel against curl.
#   bench/run.sh            (needs the core built in build/ and Node)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/bench/results"
mkdir -p "$out"
shared="${KESTRO_SHARED_DATA:-$root/../shared/data}"

(cd "$root/bench" && [[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error)
cmake --build "$root/build" -j2 --target m3u_bench xtream_bench >/dev/null
m3u_bench="$root/build/bench/m3u_bench"
xtream_bench="$root/build/bench/xtream_bench"

[[ -f "$out/download_500000.m3u.expected.tsv" ]] || node "$root/bench/gen_playlists.mjs" "$out" 100000 500000
files=("$out/gen_100000.m3u" "$out/gen_500000.m3u" "$out/download_100000.m3u" "$out/download_500000.m3u")
real="$shared/m3u/free-tv-playlist.m3u8"
if [[ -f "$real" ]]; then files+=("$real"); else echo "(no $real: set KESTRO_SHARED_DATA)"; fi

echo "== core M3U parser (best of 10; CPU = the thread's own processor time, which other load on a shared machine does not stretch)"
"$m3u_bench" "${files[@]}"

echo "== npm peers (one run each, 120 s limit)"
printf "%-22s %-22s %9s %9s %9s %9s\n" peer file "MB/s" entries expected wrong
for file in "${files[@]}"; do
  for peer in m3u-parser-generator iptv-playlist-parser @iptv/playlist; do
    line=$(cd "$root/bench" && timeout 120 node --max-old-space-size=8192 m3u_peers.mjs "$peer" "$file" 2>/dev/null) || line=""
    if [[ -z "$line" ]]; then
      printf "%-22s %-22s %9s\n" "$peer" "$(basename "$file")" "gave up (>120 s or failed)"
    else
      node -e 'const r=JSON.parse(process.argv[1]);console.log(r.peer.padEnd(22),require("path").basename(r.file).padEnd(22),r.mbps.toFixed(1).padStart(9),String(r.entries).padStart(9),String(r.expected??"n/a").padStart(9),String(r.wrong??"n/a").padStart(9))' "$line"
    fi
  done
done

echo "== get_live_streams"
"$xtream_bench" 50

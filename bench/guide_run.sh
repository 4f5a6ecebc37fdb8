#!/usr/bin/env bash
# Guide benchmarks (not part of the test run), side by side in one run:
#  1. the core's XMLTV reader on generated guides of about 20 and 200 MB,
#     against a plain scan for "<programme" (the floor), libxml2's streaming
#     reader (xmllint --stream) and a JavaScript SAX parser building the same
#     records (saxes);
#  2. the whole read of a guide as a download makes it (decode, read, keep
#     3 days): time and peak memory growth, plain, .gz and .xz, 200 MB and 1 GB;
#  3. one guide read and answered as JSON text, as parse_guide does.
#   bench/guide_run.sh        (needs the core built in build/, Node, xmllint, xz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/bench/results"
mkdir -p "$out"
(cd "$root/bench" && [[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error)
cmake --build "$root/build" -j2 --target guide_bench >/dev/null
bench="$root/build/bench/guide_bench"

for mb in 20 200 1000; do
  [[ -f "$out/guide_${mb}mb.xml" ]] || node "$root/bench/gen_guide.mjs" "$out" "$mb"
done
for mb in 200 1000; do
  [[ -f "$out/guide_${mb}mb.xml.gz" ]] || gzip -k -1 "$out/guide_${mb}mb.xml"
  [[ -f "$out/guide_${mb}mb.xml.xz" ]] || xz -k -T2 -1 "$out/guide_${mb}mb.xml"
done
uptime

echo "== core reader (best of 5; CPU = the thread's own processor time)"
"$bench" "$out/guide_20mb.xml" "$out/guide_200mb.xml"

echo "== peers (one run each)"
for mb in 20 200; do
  file="$out/guide_${mb}mb.xml"
  size=$(stat -c %s "$file")
  start=$(date +%s.%N)
  xmllint --stream --noout "$file"
  end=$(date +%s.%N)
  echo "xmllint --stream       guide_${mb}mb.xml  $(echo "$size / 1000000 / ($end - $start)" | bc -l | xargs printf '%.0f') MB/s"
  node --max-old-space-size=8192 "$root/bench/guide_peer.mjs" "$file" |
    node -e 'const r=JSON.parse(require("fs").readFileSync(0,"utf8"));console.log(`${r.peer.padEnd(22)} ${require("path").basename(r.file)}  ${r.mbps.toFixed(0)} MB/s  ${r.programmes} programmes`)'
done

echo "== whole read: decode, read, keep 3 days"
for f in guide_200mb.xml guide_200mb.xml.gz guide_200mb.xml.xz guide_1000mb.xml guide_1000mb.xml.gz guide_1000mb.xml.xz; do
  "$bench" --pipeline "$out/$f"
done

echo "== one guide read and answered as parse_guide does (7 days)"
for f in guide_200mb.xml guide_200mb.xml.gz guide_200mb.xml.xz; do
  "$bench" --parse "$out/$f" 7
done

#!/usr/bin/env bash
# Runs the interface data-layer benchmark in Node (not part of the test run):
#   bench/ui-data/run.sh            (ENTRIES=100000 RUNS=3 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
[ -d "$root/ui/node_modules" ] || (cd "$root/ui" && npm ci --no-audit --no-fund)
[ -d "$here/node_modules" ] || (cd "$here" && npm ci --no-audit --no-fund)
"$root/ui/node_modules/.bin/rolldown" "$here/bench.ts" --platform node --format esm \
  --external sql.js --external iptv-playlist-parser -o "$here/.bench.mjs" >/dev/null
"$root/ui/node_modules/.bin/rolldown" "$here/sql-worker.ts" --platform node --format esm \
  --external sql.js -o "$here/.sql-worker.mjs" >/dev/null
trap 'rm -f "$here/.bench.mjs" "$here/.sql-worker.mjs"' EXIT
node "$here/.bench.mjs"

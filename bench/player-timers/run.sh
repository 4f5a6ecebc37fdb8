#!/bin/sh
# Player timers with one and four players on a page (real timers, fake
# engines): calls, mean and worst period of the 1 s, 5 s and 10 s timers.
# Takes about 35 s; prints a table, then vitest's own line.
set -e
cd "$(dirname "$0")/../../ui"
exec npx vitest bench --run src/player/player-timers.bench.ts

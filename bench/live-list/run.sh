#!/bin/sh
# Time to first rows of a 20,000-channel Live TV category (virtualised list
# against drawing every row) and picking the category from 100,000 cached
# channels. Prints vitest's benchmark table.
set -e
cd "$(dirname "$0")/../../ui"
exec npx vitest bench --run src/live/channel-list.bench.tsx

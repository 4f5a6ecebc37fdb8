#!/bin/sh
# The guide view's matching of a 2,000-channel category against a stored
# guide of 10,000 channels, in Node. Prints vitest's benchmark table.
set -e
cd "$(dirname "$0")/../../ui"
exec npx vitest bench --run src/data/guide/guide-matching.bench.ts

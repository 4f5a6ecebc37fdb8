#!/bin/sh
# A catalogue of 50,000 movies: a search keystroke (list and grid drawn) and
# the first grid drawn. Prints vitest's benchmark table.
set -e
cd "$(dirname "$0")/../../ui"
exec npx vitest bench --run src/movies/movie-grid.bench.tsx

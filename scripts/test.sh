#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the core's C++
# tests (CTest), the interface's tests (Vitest) and the end-to-end tests of
# the real application (Node's test runner + WebDriver), and the formatting
# and lint checks (scripts/check.sh). Ends with one line
# "N passed, N failed, N skipped" and a non-zero status when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
results="$root/build/test-results"

"$root/scripts/setup.sh" || { echo "0 passed, 1 failed"; exit 1; }
"$root/scripts/build.sh" || { echo "0 passed, 1 failed"; exit 1; }
rm -rf "$results" && mkdir -p "$results"

echo "== habits (formatting, ESLint)"
"$root/scripts/check.sh" | tee "$results/checks.txt"

echo "== core (CTest)"
(cd "$root/build" && ctest -j"$(nproc)" --timeout 300 --output-on-failure --output-junit "$results/ctest.xml")

echo "== interface (Vitest)"
(cd "$root/ui" && npx vitest run --reporter=default --reporter=json --outputFile.json="$results/vitest.json")

# A file that hangs fails after ten minutes (the longest takes about one)
# and the run goes on, instead of the whole run running out of time.
echo "== end-to-end"
(cd "$root/tests/e2e" && node --test --test-concurrency=1 --test-timeout=600000 \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$results/e2e.tap" \
  ./*.test.mjs)

node "$root/scripts/summarize.mjs" "$results"

#!/usr/bin/env bash
# Builds the interface, then the core with the interface embedded.
#   BUILD_DIR   build folder (default: build)
#   DEV_SERVER  ON to load the interface from the dev server on port 1420
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

(cd "$root/ui" && npm run --silent build >/dev/null)
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRO_DEV_SERVER="${DEV_SERVER:-OFF}" -DKESTRO_TEST_OVERRIDES=ON >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

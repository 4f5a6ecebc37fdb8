#!/usr/bin/env bash
# Formats the tree in place: clang-format for the C++ sources, Prettier for the interface.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
git ls-files -z 'core/*.cpp' 'core/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' |
  xargs -0 clang-format -i --style=file
(cd ui && lint/node_modules/.bin/prettier --log-level warn --write "src/**/*.{ts,tsx,css}" vite.config.ts)

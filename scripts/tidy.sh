#!/usr/bin/env bash
# clang-tidy over the core's sources with the checks of .clang-tidy, using the
# build's compile_commands.json (run scripts/build.sh first). Run it before
# every submission; it is kept out of scripts/test.sh because of its time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
cd "$root"
git ls-files -z 'core/*.cpp' | xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build_dir" --quiet

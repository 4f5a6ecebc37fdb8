#!/usr/bin/env bash
# Builds the Debian package of a release: a build of its own (no test
# settings), then CPack. Prints the package's path.
#   BUILD_DIR  build folder (default: build-release)
#   KEY_FILE   the OpenPGP public key that signs releases (armoured or
#              binary), built in; without one, updates from inside the
#              application refuse to install.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build-release}

(cd "$root/ui" && npm run --silent build >/dev/null)
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DKESTRO_TEST_OVERRIDES=OFF -DKESTRO_BUILD_TESTS=OFF \
  -DKESTRO_UPDATE_KEY_FILE="${KEY_FILE:-}" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target kestroipt kestro_mpv_scripts
(cd "$build_dir" && cpack -G DEB >/dev/null)
ls "$build_dir"/KestroIPT_*.deb

#!/usr/bin/env bash
# Installs what is missing, builds and starts KestroIPT.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
  exec dbus-run-session -- "$root/build/kestroipt"
fi
exec "$root/build/kestroipt"

#!/bin/sh
# Runs a program against a fresh, unlocked gnome-keyring on a private session
# bus, with a temporary HOME; the keyring and the bus end with the program.
#   with_keyring.sh PROGRAM [ARGS...]
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
exec dbus-run-session -- sh -c '
  printf %s test-keyring-password |
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$HOME/keyring.env" 2>/dev/null &
  keyring=$!
  for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    [ -s "$HOME/keyring.env" ] && break
    sleep 0.1
  done
  eval "$(cat "$HOME/keyring.env")"
  export GNOME_KEYRING_CONTROL
  status=0
  "$@" || status=$?
  kill "$keyring" 2>/dev/null
  exit $status' sh "$@"

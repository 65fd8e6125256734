#!/usr/bin/env bash
# Sets everything up, builds the game and the local backend, starts the backend on the loopback
# address that assets/AppConfig.json names and opens the game's window. The backend stops when the
# game exits.
#
# The game built here is the "play" preset: an optimised development build. Release builds refuse
# any API origin that is not https, and the local backend speaks plain http on 127.0.0.1, so the
# release build could not play online against it.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

if [ -z "${SDL_VIDEODRIVER:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: the game opens a window, and no display was found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "run: start it from a desktop session, or set SDL_VIDEODRIVER=offscreen for a run without a window." >&2
  exit 2
fi

bash scripts/setup.sh
cmake --preset play >/dev/null
cmake --build --preset play -j "${VELMO_JOBS:-$(nproc)}" --target velmo velmo_backend_server

# The backend's port is the one the game's configuration names (a loopback origin).
origin=$(sed -n 's/.*"apiBaseUrl"[[:space:]]*:[[:space:]]*"\([^"]*\)".*/\1/p' assets/AppConfig.json | head -n1)
port=$(printf '%s' "$origin" | sed -n 's#^http://\(127\.0\.0\.1\|localhost\|\[::1\]\):\([0-9][0-9]*\)/*$#\2#p')
backend_pid=""
stop_backend() {
  if [ -n "$backend_pid" ] && kill -0 "$backend_pid" 2>/dev/null; then
    kill "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
  fi
}
trap stop_backend EXIT INT TERM
if [ -n "$port" ]; then
  log="build/play/backend.log"
  # The server runs until its input ends: it reads a pipe that this script holds open.
  fifo="build/play/backend.input"
  rm -f "$fifo" && mkfifo "$fifo"
  exec 3<>"$fifo"
  build/play/tools/backend/velmo_backend_server "$port" <&3 >"$log" 2>&1 &
  backend_pid=$!
  rm -f "$fifo"  # the open descriptors keep it alive
  # Wait (up to 5 s) for it to print its origin.
  for _ in $(seq 50); do
    if grep -q "http" "$log" 2>/dev/null || ! kill -0 "$backend_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if kill -0 "$backend_pid" 2>/dev/null; then
    echo "run: local backend at $origin (log: $log; it mails nothing, the sign-in codes are written there)"
  else
    echo "run: the local backend did not start (see $log); the game runs offline." >&2
    backend_pid=""
  fi
else
  echo "run: assets/AppConfig.json names no loopback origin ($origin); no local backend started." >&2
fi

status=0
build/play/src/app/velmo "$@" 3<&- || status=$?
exit "$status"

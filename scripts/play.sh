#!/usr/bin/env bash
# Starts the game from the project root: in a window when there is a display, else in the terminal.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display here (DISPLAY and WAYLAND_DISPLAY are not set), so the game plays in this terminal." >&2
  echo "play: for the window, run it on a virtual display: xvfb-run -a make play" >&2
  exec "$build/app/nolt-game" --terminal "${@:2}"
fi
exec "$build/app/nolt-game" "${@:2}"

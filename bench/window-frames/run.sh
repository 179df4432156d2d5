#!/usr/bin/env bash
# The window's frame costs on a virtual display, pinned to two cores, with the renderer the window
# chooses there (software) and with OpenGL, at 1280 × 720 and 1920 × 1080 (docs/performance.md).
#   bench/window-frames/run.sh [BUILD]
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/../.." && pwd)
exe="$root/$build/bench/window-frames/window-frames"
[ -x "$exe" ] || { echo "run.sh: no $exe; build first (make build)" >&2; exit 1; }
command -v xvfb-run > /dev/null || { echo "run.sh: needs xvfb-run (apt-get install xvfb)" >&2; exit 1; }
for size in 1280x720 1920x1080; do
  for driver in "" opengl; do
    SDL_RENDER_DRIVER=$driver xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 0,1 "$exe" --size "$size" 2> /dev/null
    echo
  done
done

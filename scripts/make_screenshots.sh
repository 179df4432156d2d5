#!/usr/bin/env bash
# Draws the screenshots the AppStream metainfo names (packaging/*.metainfo.xml.in) into
# BUILD/screenshots/, from the built game without a display, to be published at its addresses.
#   scripts/make_screenshots.sh [BUILD]
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
out=$build/screenshots
saves=$(mktemp -d)
trap 'rm -rf "$saves"' EXIT
mkdir -p "$out"
# name, then the input script that leads to the picture
shoot() {
  printf '%b' "$2" > "$saves/script.txt"
  NOLT_PERSISTENT_DIR=$saves "$build/app/nolt-game" --input "$saves/script.txt" --screenshot "$out/$1.png" \
    --frames 60 --size 1280x720 2>/dev/null
  echo "make_screenshots: wrote $out/$1.png" >&2
}
shoot start-menu ''
shoot book-page 'tap StartMenuWnd/btnStart\nwait 12\n'
shoot narration 'tap StartMenuWnd/btnStart\nwait 12\ntap TypeWritingWnd/txtPlot\nwait 3\n'

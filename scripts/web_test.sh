#!/usr/bin/env bash
# The browser build's tests: its stand-ins for the C++ library's missing parts
# (tests/web/compat_test.cpp, built with em++ and run under node), then the browser test
# (tests/web/play_test.mjs) on the built page in Debian's headless Chromium, through
# playwright-core as pinned by tests/web/package-lock.json (installed again only when the lock
# changed). The screenshots of each step go to WEB_BUILD/shots/.
#   scripts/web_test.sh [--measure] [WEB_BUILD]   (default build-web; --measure: bench/web/measure.mjs instead)
set -euo pipefail
cd "$(dirname "$0")/.."
measure=0
if [ "${1:-}" = --measure ]; then
  measure=1
  shift
fi
web=${1:-build-web}
if [ ! -f "$web/site/index.html" ]; then
  echo "web-test: no built page in $web/site; build it first with \`make web\`" >&2
  exit 1
fi
source scripts/web_env.sh

installed=tests/web/node_modules/.installed-lock.json
if ! cmp -s tests/web/package-lock.json "$installed"; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  cp tests/web/package-lock.json "$installed"
fi
if [ $measure -eq 1 ]; then
  exec node bench/web/measure.mjs "$web/site"
fi

em++ -std=c++20 -O2 -Wall -Wextra -isystem web/compat tests/web/compat_test.cpp -o "$web/compat_test.js"
node --no-experimental-fetch "$web/compat_test.js"
node tests/web/play_test.mjs "$web/site" "$web/shots"

#!/usr/bin/env bash
# The browser test (tests/web/play_test.mjs) on the built page: installs playwright-core as pinned
# by tests/web/package-lock.json (again only when the lock changed), then plays the page in
# Debian's headless Chromium. The screenshots of each step go to WEB_BUILD/shots/.
#   scripts/web_test.sh [WEB_BUILD]   (default build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
web=${1:-build-web}
if [ ! -f "$web/site/index.html" ]; then
  echo "web-test: no built page in $web/site; build it first with \`make web\`" >&2
  exit 1
fi
installed=tests/web/node_modules/.installed-lock.json
if ! cmp -s tests/web/package-lock.json "$installed"; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  cp tests/web/package-lock.json "$installed"
fi
node tests/web/play_test.mjs "$web/site" "$web/shots"

#!/usr/bin/env bash
# Starts the game from the project root.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
exec "$build/app/nolt-game" "${@:2}"

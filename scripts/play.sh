#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds, and starts the game in a window.
# `scripts/play.sh web` builds the browser build instead and serves it on a local port
# (AIRBORNE_PORT, 8080 by default), printing the address to open.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = web ]; then
  scripts/setup.sh web
  port=${AIRBORNE_PORT:-8080}
  echo "play: Airborne at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
  exec python3 scripts/web/serve.py --port "$port" build/web/app
fi
scripts/setup.sh release
exec build/release/app/airborne "$@"

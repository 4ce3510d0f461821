#!/usr/bin/env bash
# The browser test where the browser build is set up: builds the `web` preset (its libraries must
# already be in build/web-deps, or AIRBORNE_WEB_DEPS, from `scripts/setup.sh web`) and plays the
# first Mission level in headless Chromium (tests/web/play-first-mission.mjs). Where it is not set
# up it says so and succeeds: building the libraries is setup.sh's job, not this script's.
# Usage: scripts/web/test.sh [--shots DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
deps=${AIRBORNE_WEB_DEPS:-$PWD/build/web-deps/prefix}
skip() { echo "web test: skipped: $*"; exit 0; }
command -v emcc >/dev/null || skip "no Emscripten (scripts/setup.sh web sets up the browser build)"
[ -f "$deps/lib/libSDL2.a" ] || skip "no browser libraries in $deps (scripts/setup.sh web builds them)"
command -v chromium >/dev/null || [ -n "${AIRBORNE_CHROMIUM:-}" ] || skip "no chromium (scripts/setup.sh web installs it)"
export NODE_PATH=/usr/share/nodejs
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && npm install --no-audit --no-fund --silent)
fi
cmake --preset web -DAIRBORNE_WEB_DEPS="$deps" >/dev/null
cmake --build --preset web -- -j"${AIRBORNE_JOBS:-$(nproc)}"
exec node tests/web/play-first-mission.mjs "$@"

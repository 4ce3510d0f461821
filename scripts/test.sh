#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds, and runs the whole test suite.
# Usage: scripts/test.sh [PRESET]   (dev by default; asan for the sanitizer build; web for the
# browser build and its test in headless Chromium)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
scripts/setup.sh "$preset"
if [ "$preset" = web ]; then exec scripts/web/test.sh; fi
export ALSOFT_DRIVERS=null
# Window tests need a display; give them a virtual one when there is none.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset "$preset" -j "$(nproc)"
fi
exec ctest --preset "$preset" -j "$(nproc)"

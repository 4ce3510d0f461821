#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds, and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
exec build/release/app/airborne "$@"

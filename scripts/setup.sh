#!/usr/bin/env bash
# Installs the Debian packages that Airborne needs and are missing, then configures and builds.
# Usage: scripts/setup.sh [PRESET]   (dev by default; also release, asan, web)
# `web` is the browser build: Emscripten and the libraries built for it from Debian's source
# packages (scripts/web/build-deps.sh, kept in build/web-deps), then build/web/app/index.html;
# it also installs Chromium and ChromeDriver for the browser test (tests/web/).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libgl-dev libgles-dev libegl-dev libgl1-mesa-dri mesa-utils
  libimgui-dev libbullet-dev libopenal-dev libsqlite3-dev nlohmann-json3-dev libstb-dev
  libtinygltf-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils fonts-dejavu-core
)
# The sanitizer build, with the fuzz targets, is clang's, with its libFuzzer runtime.
if [ "$preset" = asan ]; then packages+=(clang libclang-rt-14-dev); fi
if [ "$preset" = web ]; then
  packages+=(emscripten node-acorn dpkg-dev tcl chromium chromium-driver)
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing missing Debian packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$preset" = web ]; then
  # `apt-get source` needs a deb-src entry: the same suites as the machine's own Debian lists.
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "setup: adding deb-src entries for Debian's source packages"
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    for f in /etc/apt/sources.list.d/*.sources; do
      grep -q 'debian.org' "$f" && sed 's/^Types: deb$/Types: deb-src/' "$f"
      echo
    done | $sudo tee /etc/apt/sources.list.d/airborne-src.sources >/dev/null
    $sudo apt-get update -qq
  fi
  export NODE_PATH=/usr/share/nodejs
  scripts/web/build-deps.sh
  # The browser test drives Debian's Chromium with Playwright's client library (no browser download).
  if [ ! -d tests/web/node_modules/playwright-core ]; then
    (cd tests/web && npm install --no-audit --no-fund --silent)
  fi
fi

cmake --preset "$preset" >/dev/null
# AIRBORNE_JOBS caps the build's parallel jobs (a shared machine); ninja's own default otherwise.
cmake --build --preset "$preset" ${AIRBORNE_JOBS:+-- -j"$AIRBORNE_JOBS"}

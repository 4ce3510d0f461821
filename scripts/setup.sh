#!/usr/bin/env bash
# Installs the Debian packages that Airborne needs and are missing, then configures and builds.
# Usage: scripts/setup.sh [PRESET]   (dev by default; also release, asan)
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

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

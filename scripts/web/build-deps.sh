#!/usr/bin/env bash
# Builds the libraries of the browser build with emcc from Debian's source packages, once:
# SDL2, Bullet, SQLite and Dear ImGui (with its SDL2 and OpenGL3 back-ends), plus the
# implementation of the header-only glTF reader. Everything lands in build/web-deps/prefix;
# a library that is already there is not built again (delete its stamp file to rebuild it).
# Usage: scripts/web/build-deps.sh   (needs emscripten, dpkg-dev and tcl from Debian)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
deps=$root/build/web-deps
src=$deps/src
prefix=${AIRBORNE_WEB_DEPS:-$deps/prefix}
jobs=${AIRBORNE_JOBS:-6}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$src" "$prefix/include" "$prefix/lib" "$prefix/stamps"

# Emscripten's own flags for the libraries: optimised, no threads (the page has none).
cflags="-O2"

fetch() {  # fetch PACKAGE DIRGLOB: the unpacked Debian source of PACKAGE in $src
  local pkg=$1 glob=$2
  if ! compgen -G "$src/$glob/" >/dev/null; then
    echo "web deps: fetching the Debian source of $pkg" >&2
    (cd "$src" && apt-get source --download-only -qq "$pkg" >/dev/null 2>&1 ||
      { echo "web deps: apt-get source $pkg failed: is there a deb-src entry? (scripts/setup.sh web adds one)" >&2; exit 1; })
    (cd "$src" && for f in "${pkg}"_*.orig.tar.*; do case $f in *-www*) ;; *) tar xf "$f" ;; esac; done)
  fi
  compgen -G "$src/$glob/" | head -n1
}

stamp() { [ -f "$prefix/stamps/$1" ]; }
done_() { touch "$prefix/stamps/$1"; }

if ! stamp sdl2; then
  dir=$(fetch libsdl2 'SDL2-*')
  echo "web deps: building SDL2 from $dir" >&2
  emcmake cmake -S "$dir" -B "$deps/sdl2-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$cflags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF >/dev/null
  cmake --build "$deps/sdl2-build" -j"$jobs" >/dev/null
  cmake --install "$deps/sdl2-build" >/dev/null
  done_ sdl2
fi

if ! stamp bullet; then
  dir=$(fetch bullet 'bullet3-*')
  echo "web deps: building Bullet from $dir" >&2
  emcmake cmake -S "$dir" -B "$deps/bullet-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$cflags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF >/dev/null
  cmake --build "$deps/bullet-build" -j"$jobs" --target BulletDynamics BulletCollision LinearMath >/dev/null
  for lib in BulletDynamics BulletCollision LinearMath; do
    cp "$(find "$deps/bullet-build" -name "lib$lib.a" | head -n1)" "$prefix/lib/"
  done
  mkdir -p "$prefix/include/bullet"
  (cd "$dir/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  done_ bullet
fi

if ! stamp sqlite; then
  dir=$(fetch sqlite3 'sqlite3-*')
  echo "web deps: building SQLite from $dir" >&2
  # The source tree makes its single-file form with the host's compiler and tclsh.
  mkdir -p "$deps/sqlite-build"
  (cd "$deps/sqlite-build" && [ -f sqlite3.c ] || { "$dir/configure" >/dev/null && make -j"$jobs" sqlite3.c >/dev/null; })
  emcc $cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_WAL \
    -c "$deps/sqlite-build/sqlite3.c" -o "$deps/sqlite-build/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$deps/sqlite-build/sqlite3.o"
  cp "$deps/sqlite-build/sqlite3.h" "$prefix/include/"
  done_ sqlite
fi

if ! stamp imgui; then
  dir=$(fetch imgui 'imgui-*')
  echo "web deps: building Dear ImGui from $dir" >&2
  mkdir -p "$deps/imgui-build" "$prefix/include/imgui/backends"
  objs=()
  for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_sdl backends/imgui_impl_opengl3; do
    o="$deps/imgui-build/$(basename "$f").o"
    em++ $cflags -std=c++17 -I"$dir" -I"$prefix/include" -I"$prefix/include/SDL2" -c "$dir/$f.cpp" -o "$o" &
    objs+=("$o")
  done
  wait
  emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
  cp "$dir"/*.h "$prefix/include/imgui/"
  cp "$dir"/backends/imgui_impl_sdl.h "$dir"/backends/imgui_impl_opengl3.h "$dir"/backends/imgui_impl_opengl3_loader.h "$prefix/include/imgui/backends/" 2>/dev/null || true
  done_ imgui
fi

# The header-only libraries as Debian installs them (not the whole /usr/include: that is the
# host's C library).
for h in nlohmann tiny_gltf.h stb; do
  [ -e "$prefix/include/$h" ] || ln -s "/usr/include/$h" "$prefix/include/$h"
done

if ! stamp tinygltf; then
  echo "web deps: building the glTF reader" >&2
  mkdir -p "$deps/tinygltf-build"
  # Its own private stb_image (the engine's PNG reader keeps its copy to itself); the engine's PNG
  # writer defines stb_image_write.
  printf '#define TINYGLTF_IMPLEMENTATION\n#define STB_IMAGE_IMPLEMENTATION\n#define STB_IMAGE_STATIC\n#include <tiny_gltf.h>\n' \
    > "$deps/tinygltf-build/tiny_gltf.cpp"
  em++ $cflags -std=c++17 -I"$prefix/include" -I"$prefix/include/stb" -c "$deps/tinygltf-build/tiny_gltf.cpp" -o "$deps/tinygltf-build/tiny_gltf.o"
  emar rcs "$prefix/lib/libtinygltf.a" "$deps/tinygltf-build/tiny_gltf.o"
  done_ tinygltf
fi
echo "web deps: ready in $prefix" >&2

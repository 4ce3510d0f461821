# The browser build: the same targets as the desktop's dependencies, from the libraries that
# scripts/web/build-deps.sh builds with emcc (SDL2, Bullet, SQLite, Dear ImGui, the glTF reader)
# and Emscripten's own OpenAL and WebGL 2.
if(DEFINED ENV{AIRBORNE_WEB_DEPS})
  set(web_deps_default "$ENV{AIRBORNE_WEB_DEPS}")
else()
  set(web_deps_default "${PROJECT_SOURCE_DIR}/build/web-deps/prefix")
endif()
set(AIRBORNE_WEB_DEPS "${web_deps_default}" CACHE PATH "Libraries built for the browser")
if(NOT EXISTS "${AIRBORNE_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in ${AIRBORNE_WEB_DEPS}: run scripts/setup.sh web")
endif()
set(inc "${AIRBORNE_WEB_DEPS}/include")
set(lib "${AIRBORNE_WEB_DEPS}/lib")

function(airborne_web_lib name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  cmake_parse_arguments(A "" "" "INCLUDE;LINK" ${ARGN})
  if(A_INCLUDE)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${A_INCLUDE}")
  endif()
  if(A_LINK)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${A_LINK}")
  endif()
endfunction()

# The page runs on one thread: no pthreads, so no shared memory and no special server headers.
airborne_web_lib(Threads::Threads)
airborne_web_lib(nlohmann_json::nlohmann_json INCLUDE "${inc}")
airborne_web_lib(OpenGL::GL LINK "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
airborne_web_lib(TinyGLTF::TinyGLTF INCLUDE "${inc}" LINK "${lib}/libtinygltf.a")
airborne_web_lib(PkgConfig::BULLET INCLUDE "${inc}/bullet"
  LINK "${lib}/libBulletDynamics.a;${lib}/libBulletCollision.a;${lib}/libLinearMath.a")
airborne_web_lib(PkgConfig::SDL2 INCLUDE "${inc};${inc}/SDL2" LINK "${lib}/libSDL2.a")
airborne_web_lib(PkgConfig::OPENAL LINK "-lopenal")
airborne_web_lib(PkgConfig::SQLITE3 INCLUDE "${inc}" LINK "${lib}/libsqlite3.a")
airborne_web_lib(PkgConfig::IMGUI INCLUDE "${inc}/imgui" LINK "${lib}/libimgui.a")
# The back-ends are inside libimgui.a already.
airborne_web_lib(imgui_backends INCLUDE "${inc}/imgui/backends" LINK "PkgConfig::IMGUI;PkgConfig::SDL2")
set(STB_INCLUDE_DIR "${inc}/stb")

# The code reports bad files by exceptions (the JSON reader's among them): catch them in the
# browser too.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# What Emscripten 3.1.6's C++ library lacks of C++20 (coroutines under their final names,
# floating-point <charconv>), in cmake/web/compat.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Every dependency comes from Debian's packages; nothing is downloaded.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
# glTF models: Debian ships tinygltf as a shared library with its image decoding built in.
find_package(TinyGLTF REQUIRED)
find_package(GTest)
find_package(benchmark)

pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

set(AIRBORNE_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends)
find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)

# Dear ImGui's SDL2 and OpenGL3 back-ends ship as sources; build them once, warnings off.
add_library(imgui_backends STATIC
  ${AIRBORNE_IMGUI_BACKENDS}/imgui_impl_sdl.cpp
  ${AIRBORNE_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp)
target_include_directories(imgui_backends SYSTEM PUBLIC /usr/include/imgui/backends)
target_link_libraries(imgui_backends PUBLIC PkgConfig::IMGUI PkgConfig::SDL2 OpenGL::GL ${CMAKE_DL_LIBS})
set_target_properties(imgui_backends PROPERTIES POSITION_INDEPENDENT_CODE ON)

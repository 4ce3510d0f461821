#pragma once
// OpenGL 3.3 core entry points, linked directly (Mesa and the desktop drivers export them); in
// the browser, OpenGL ES 3.0 (WebGL 2). Only engine/render and engine/gui include this.
#include <string>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif

namespace engine {

/// The GLSL version line that opens every shader of this GL.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslVersion = "#version 300 es";
#else
inline constexpr const char* kGlslVersion = "#version 330 core";
#endif

/// A shader written for "#version 330 core" (within what OpenGL ES 3.0 allows) as this GL wants
/// it: in ES the version line changes and float and the samplers get a default precision.
inline std::string glslSource(const char* src) {
#ifdef __EMSCRIPTEN__
  std::string s = src;
  const std::string core = "#version 330 core";
  if (s.compare(0, core.size(), core) == 0)
    s.replace(0, core.size(),
              "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2DShadow;");
  return s;
#else
  return src;
#endif
}

}  // namespace engine

/*
 * Brings up an SDL window with its OpenGL context and takes both down again. Opening runs in a
 * fixed order: video subsystem, context attributes, window, context, swap interval. A failure to
 * create the window or the context goes through close, which releases whatever exists by then. The
 * window pointer doubles as the open state, so without a window the sizes read 0 and swapping or
 * switching to full screen does nothing.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include "engine/log/Log.h"
#include "engine/render/GL.h"

namespace engine {

Window::~Window() { close(); }

bool Window::open(const WindowOptions& o, std::string& error) {
  // A second open keeps the present window and ignores the new options.
  if (window_) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  // Set only after a successful start, so close balances each start with one quit.
  sdlVideo_ = true;
#ifdef __EMSCRIPTEN__
  // WebGL 2 is OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  // SDL applies these attributes while creating the window and context, so setting them later
  // would have no effect on either.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
#ifdef __EMSCRIPTEN__
  // The page's CSS pixels: a phone's three device pixels to one would triple the fill cost.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
#else
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  // Each side falls back separately: 0 × 600 opens as 800 × 600.
  int w = o.width > 0 ? o.width : 800, h = o.height > 0 ? o.height : 480;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    close();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
#ifdef __EMSCRIPTEN__
    error = std::string("cannot get a WebGL 2 context: ") + SDL_GetError();
#else
    error = std::string("cannot get an OpenGL 3.3 core context: ") + SDL_GetError();
#endif
    close();
    return false;
  }
  // The swap interval and the glGetString queries below act on the current context.
  SDL_GL_MakeCurrent(window_, context_);
#ifndef __EMSCRIPTEN__
  // In the browser the page's animation frame paces the frames.
  if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!o.vsync) SDL_GL_SetSwapInterval(0);
#endif
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString can return null, which must not reach std::string.
  glDescription_ = std::string(renderer ? renderer : "?") + ", " + (version ? version : "?");
  Log::info("window: " + std::to_string(w) + "x" + std::to_string(h) + " on " + glDescription_);
  // A refused switch does not make open fail; the window stays windowed.
  if (o.fullscreen) setFullscreen(true);
  return true;
}

void Window::close() {
  // The context goes before its window, and the subsystem last. Clearing each handle lets the
  // destructor run this again after an explicit close.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  sdlVideo_ = false;
}

int Window::width() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::setFullscreen(bool on) {
  if (!window_) return;
  // The flag follows only a successful switch, so toggleFullscreen does not flip from a state that
  // was never reached.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

void Window::swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace engine

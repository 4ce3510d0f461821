#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, resizable, with a full
// screen switch. SDL types stay inside engine/.
#include <string>

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title = "Airborne";
  int width = 800;   ///< pixels
  int height = 480;  ///< pixels
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  ///< tests and benchmarks may keep it off screen
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and its GL context; false with `error` when the platform cannot.
  bool open(const WindowOptions& options, std::string& error);
  void close();
  bool isOpen() const { return window_ != nullptr; }

  /// Drawable size in pixels.
  int width() const;
  int height() const;
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void toggleFullscreen() { setFullscreen(!fullscreen_); }
  void swap();

  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }
  /// "renderer, version" of the GL driver, for logs and reports.
  const std::string& glDescription() const { return glDescription_; }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool sdlVideo_ = false;
  std::string glDescription_;
};

}  // namespace engine

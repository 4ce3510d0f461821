#pragma once
// The window's input backend: SDL2 events into the input state. Keyboard keys; the mouse as
// pointer and as touch 0; touch fingers as touches 1 and up; a gamepad's left stick on the
// "Horizontal" and "Vertical" axes, its buttons on keys (A Space, B the brake key B, X Home,
// Y End, Start Escape, the d-pad on the arrows); its motion sensor, where it has one, as the
// accelerometer; and the drawable size as the screen size.
#include <functional>
#include <memory>

#include "engine/input/InputBackend.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class SdlInput : public InputBackend {
 public:
  explicit SdlInput(SDL_Window* window);
  ~SdlInput() override;

  /// Every event also goes here first (window runner: quit, full screen).
  std::function<void(const SDL_Event&)> onEvent;
  bool quitRequested() const { return quit_; }
  /// Handles window events only (quit, size, the onEvent hook) and feeds nothing: for runs whose
  /// input comes from a script while the window is shown.
  void pumpWindowEvents() { pump(false); }
  int gamepads() const;

 protected:
  void poll() override { pump(true); }

 private:
  void pump(bool feed);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  SDL_Window* window_;
  bool quit_ = false;
};

}  // namespace engine

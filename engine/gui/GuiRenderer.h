#pragma once
// Draws each frame's GUI commands (canvas UI first, then immediate mode) over the 3D frame with
// Dear ImGui's draw lists and its OpenGL 3 back-end. Window mode only; ImGui stays in here.
#include <memory>

#include "engine/scene/Engine.h"

namespace engine {

class Window;

class GuiRenderer : public EngineModule {
 public:
  /// Needs `window`'s GL context current; it must outlive this.
  explicit GuiRenderer(Window& window);
  ~GuiRenderer() override;

  void beginGui() override;
  void endGui() override;
  /// Draws the last GUI pass again (a frame shown between game frames has no GUI pass of its own).
  void redraw();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

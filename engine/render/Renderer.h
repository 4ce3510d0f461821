#pragma once
// Draws the scene through the view camera with OpenGL: the sky, primitive meshes and models lit
// by one directional light with its shadow map, ambient light from the sky and fog, line
// renderers, particles; then leaves the frame to the GUI and the swap.
// An engine module of window mode; headless runs have no renderer.
#include <memory>
#include <string>

#include "engine/scene/Engine.h"

namespace engine {

class Window;

struct RenderStats {
  int meshesDrawn = 0;
  int meshesCulled = 0;
  int lineVertices = 0;
  int particles = 0;
  int shadowCasters = 0;
  long long frames = 0;
};

class Renderer : public EngineModule {
 public:
  /// Needs `window`'s GL context current; it must outlive the renderer.
  explicit Renderer(Window& window);
  ~Renderer() override;

  void render(Scene& scene) override;
  /// Serves the game's screenshot requests (ScreenCapture) on the finished frame.
  void endFrame() override;
  const RenderStats& stats() const { return stats_; }
  /// The next frames draw each moving node, the camera too, `alpha` (0..1) of the way from its
  /// pose at the end of the previous game frame to its pose now; 1 (the default) draws them as they are.
  void setInterpolation(float alpha) { alpha_ = alpha; }

  /// Writes the current back buffer (the whole frame, GUI included when called after the GUI
  /// pass) to a PNG file; false with `error` on failure.
  bool captureScreen(const std::string& path, std::string& error) const;

 private:
  void applyEffects(int w, int h);
  struct Impl;
  Window& window_;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
  bool warnedNoCamera_ = false;
  float alpha_ = 1.0f;
};

}  // namespace engine

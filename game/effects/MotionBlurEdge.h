#pragma once
// A sense of speed: the image smears toward its edges, outside a clear disc in the middle, the
// more the faster the camera moves along its own forward direction. Hands its values to the
// "MotionBlurEdge" shader, which blends each new image over the accumulated one.
#include <memory>

#include "engine/math/Vector3.h"
#include "engine/render/ImageEffect.h"

namespace game {

class MotionBlurEdge : public engine::ImageEffect {
  ENGINE_COMPONENT(MotionBlurEdge)

 public:
  using BaseComponent = engine::ImageEffect;

  float blurAmount = 0.8f;
  float startRadius = 0.2f;  ///< half image heights; clamped to [0.01, 10]
  float endRadius = 0.5f;
  float minSpeed = 10.0f;    ///< m/s
  float maxSpeed = 60.0f;
  float centerOffsetX = 0.0f, centerOffsetY = 0.0f;
  float transitionCurve = 1.0f;
  bool debugView = false;

  float speed = 0.0f;
  float speedFactor = 0.0f;
  engine::Vector3 lastPos;

  MotionBlurEdge() { shader = "MotionBlurEdge"; }
  static void describe(engine::ClassBuilder<MotionBlurEdge>& c);
  void FixedUpdate() override;
  /// The speed measurement of one physics step of `dt` seconds.
  void measure(float dt);
  /// Sets the material's values for an image of `w` by `h` pixels.
  void setParameters(int w, int h);
  void OnRenderImage(engine::RenderImage& source, engine::RenderImage& destination) override;
  void OnDisable() override;

  const engine::RenderImage* accumTexture() const { return accum_.get(); }

 private:
  std::unique_ptr<engine::RenderImage> accum_;
};

}  // namespace game

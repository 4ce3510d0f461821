/*
 * Turns the camera's forward speed into a factor from 0 to 1 in the physics step, and uses that
 * factor when an image is rendered. OnRenderImage keeps an accumulated image of the source's size,
 * draws the source into it through the material and copies the result out. The accumulated image
 * lives from one frame to the next and is given back through the backend when the effect is
 * disabled.
 */
#include "game/effects/MotionBlurEdge.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace game {

void MotionBlurEdge::describe(engine::ClassBuilder<MotionBlurEdge>& c) {
  c.field("blurAmount", &MotionBlurEdge::blurAmount);
  c.field("startRadius", &MotionBlurEdge::startRadius);
  c.field("endRadius", &MotionBlurEdge::endRadius);
  c.field("minSpeed", &MotionBlurEdge::minSpeed);
  c.field("maxSpeed", &MotionBlurEdge::maxSpeed);
  c.field("centerOffsetX", &MotionBlurEdge::centerOffsetX);
  c.field("centerOffsetY", &MotionBlurEdge::centerOffsetY);
  c.field("transitionCurve", &MotionBlurEdge::transitionCurve);
  c.field("debugView", &MotionBlurEdge::debugView);
}

void MotionBlurEdge::FixedUpdate() { measure(engine::Time::fixedDeltaTime()); }

void MotionBlurEdge::measure(float dt) {
  // maxSpeed is raised to 0 first because std::clamp needs a lower bound that is not above the
  // upper one.
  if (maxSpeed < 0.0f) maxSpeed = 0.0f;
  minSpeed = std::clamp(minSpeed, 0.0f, maxSpeed);
  engine::Vector3 p = transform().position();
  // Only the part of the movement along the forward axis counts, backwards as well as forwards.
  // 0.6 m in a step of 0.02 s gives 30 m/s, and with the default limits a factor of (30 - 10) /
  // (60 - 10) = 0.4.
  speed = dt > 0.0f ? std::fabs(engine::Vector3::Dot(transform().forward(), p - lastPos)) / dt : 0.0f;
  lastPos = p;
  speedFactor = maxSpeed > minSpeed ? engine::Mathf::Clamp01((speed - minSpeed) / (maxSpeed - minSpeed)) : 0.0f;
}

void MotionBlurEdge::setParameters(int w, int h) {
  if (debugView) {
    EnableKeyword("MOTIONBLUREDGE_DEBUG");
    DisableKeyword("MOTIONBLUREDGE_NORMAL");
  } else {
    EnableKeyword("MOTIONBLUREDGE_NORMAL");
    DisableKeyword("MOTIONBLUREDGE_DEBUG");
  }
  endRadius = std::clamp(endRadius, 0.01f, 10.0f);
  startRadius = std::clamp(startRadius, 0.01f, 10.0f);
  float W = static_cast<float>(w), H = static_cast<float>(h);
  // Set before the material check, so the global vector is updated even when there is no material.
  globalVectors()["_WindowsCorrection"] = {W, H, 0.0f, 0.0f};
  engine::EffectMaterial* m = material();
  if (!m) return;
  m->setImage("_MainTex", accum_.get());
  // With blurAmount 0.8 and a factor of 0.4 this is 0.68; at or below minSpeed it is 1.
  m->setFloat("_AccumOrig", 1.0f - blurAmount * speedFactor);
  float r0 = startRadius * H * 0.5f;
  float k = 1.0f / (endRadius * H * 0.5f - r0);  // infinite when the radii meet: the shader gets it as it is
  // k scales a distance in pixels so that distance * k - r0 * k runs from 0 at the inner radius to
  // 1 at the outer. With H = 1000 and the default radii, r0 is 100, the outer radius is 250 and k
  // is 1/150.
  m->setVector("_CenterPos", {(centerOffsetX + 0.5f) * W, (centerOffsetY + 0.5f) * H, k, r0 * k});
  m->setFloat("_TransitionCurve", transitionCurve);
}

void MotionBlurEdge::OnRenderImage(engine::RenderImage& source, engine::RenderImage& destination) {
  engine::ImageEffectBackend* b = backend();
  if (!b) return;
  if (!accum_ || accum_->width != source.width || accum_->height != source.height) {
    if (accum_) b->destroyImage(*accum_);
    accum_ = b->createImage(source.width, source.height);
    if (!accum_) return;
    b->blit(source, *accum_, nullptr);  // a fresh start: no smear from another size survives
  }
  setParameters(source.width, source.height);
  b->blit(source, *accum_, material());
  b->blit(*accum_, destination, nullptr);
}

// Dropping the image makes the next render after enabling start from a plain copy of the source.
void MotionBlurEdge::OnDisable() {
  ImageEffect::OnDisable();
  if (accum_ && backend()) backend()->destroyImage(*accum_);
  accum_.reset();
}

ENGINE_REGISTER_COMPONENT(MotionBlurEdge)

}  // namespace game

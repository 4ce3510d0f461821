/*
 * Finds the plane's Rigidbody up the hierarchy, turns its speed into a turning rate and rotates
 * the node about its local z axis by that rate times the frame time.
 */
#include "game/level/PropellerSpin.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace game {

void PropellerSpin::describe(engine::ClassBuilder<PropellerSpin>& c) {
  c.field("idleDegreesPerSecond", &PropellerSpin::idleDegreesPerSecond);
  c.field("degreesPerMetre", &PropellerSpin::degreesPerMetre);
  c.field("maxDegreesPerSecond", &PropellerSpin::maxDegreesPerSecond);
}

float PropellerSpin::rate(float speed) const {
  // A speed that is not finite counts as zero, so it cannot spoil the rotation. With the defaults
  // 20 m/s gives 1260 degrees/s, and the cap is reached near 52 m/s.
  float r = idleDegreesPerSecond + degreesPerMetre * (std::isfinite(speed) ? std::fabs(speed) : 0.0f);
  return std::clamp(r, 0.0f, std::max(0.0f, maxDegreesPerSecond));
}

void PropellerSpin::Update() {
  const unsigned long long components = scene().componentsVersion(), activity = engine::Node::activityChangeCount();
  if (bodyComponentsAt_ != components || bodyActivityAt_ != activity) {
    // A null result is cached too, and is searched for again only after one of the counters moves.
    body_ = node().getComponentInParent<engine::Rigidbody>();
    bodyComponentsAt_ = components;
    bodyActivityAt_ = activity;
  }
  float speed = body_ ? body_->velocity().magnitude() : 0.0f;
  transform().rotate({0.0f, 0.0f, rate(speed) * engine::Time::deltaTime()});
}

ENGINE_REGISTER_COMPONENT(PropellerSpin)

}  // namespace game

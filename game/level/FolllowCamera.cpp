/*
 * In a physics step the target's position and velocity give a wanted point; the camera moves part
 * of the way there and then turns to the target. With rotateFlag set, the step orbits instead and
 * takes no velocity.
 */
#include "game/level/FolllowCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/time/Time.h"

#include "engine/physics/Rigidbody.h"

namespace game {

using engine::Vector3;

void FolllowCamera::describe(engine::ClassBuilder<FolllowCamera>& c) {
  c.field("target", &FolllowCamera::target);
  c.field("distance", &FolllowCamera::distance);
  c.field("height", &FolllowCamera::height);
  c.field("heightDamping", &FolllowCamera::heightDamping);
  c.field("rotateFlag", &FolllowCamera::rotateFlag);
  c.field("orbitDegreesPerSecond", &FolllowCamera::orbitDegreesPerSecond);
  c.method("rotateAround", &FolllowCamera::rotateAround);
  c.method("refreshAround", &FolllowCamera::refreshAround);
}

Vector3 FolllowCamera::wantedPosition(const Vector3& p, const Vector3& forward, const Vector3& v) const {
  // The offset is divided by this, so zero, infinity and NaN fall back to 10.
  float d = distance != 0.0f && std::isfinite(distance) ? distance : 10.0f;
  // With distance 10, a slow target is trailed by 20 / 10 = 2 m along its facing, and one at 50
  // m/s by 5 m. At rest v / d would be zero, leaving the camera straight above.
  Vector3 trailing = v.magnitude() < 14.0f ? p - (forward * 20.0f) / d : p - v / d;
  return trailing + Vector3{0.0f, height, 0.0f};
}

Vector3 FolllowCamera::slerpPoints(const Vector3& a, const Vector3& b, float t) {
  t = engine::Mathf::Clamp01(t);
  float la = a.magnitude(), lb = b.magnitude();
  // A point at the origin has no direction to turn, so a straight blend is used.
  if (la < 1e-6f || lb < 1e-6f) return Vector3::LerpUnclamped(a, b, t);
  Vector3 na = a / la, nb = b / lb;
  // Rounding can push the dot just past 1, where acos gives NaN.
  float dot = std::clamp(Vector3::Dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(dot) * t;
  Vector3 dir;
  // Nearly parallel directions leave almost no perpendicular part to normalise.
  if (dot > 0.9995f) {
    dir = Vector3::LerpUnclamped(na, nb, t).normalized();
  } else {
    Vector3 ortho = (nb - na * dot);
    if (ortho.sqrMagnitude() < 1e-12f) {
      // Opposite directions: any perpendicular will do.
      ortho = Vector3::Cross(na, std::fabs(na.y) < 0.9f ? Vector3::up() : Vector3::right());
    }
    ortho = ortho.normalized();
    dir = na * std::cos(theta) + ortho * std::sin(theta);
  }
  return dir * engine::Mathf::LerpUnclamped(la, lb, t);
}

void FolllowCamera::Start() {
  if (engine::Node* t = target.get()) {
    lastTargetPosition_ = t->transform().position();
    hasLast_ = true;
  }
}

Vector3 FolllowCamera::velocityOfTarget() {
  // Not checked for null: FixedUpdate returns first when there is no target.
  engine::Node* t = target.get();
  if (auto* body = t->getComponent<engine::Rigidbody>()) return body->velocity();
  // Without a rigid body the motion since the last step stands in for its velocity.
  Vector3 p = t->transform().position();
  float dt = engine::Time::fixedDeltaTime();
  Vector3 v = hasLast_ && dt > 0.0f ? (p - lastTargetPosition_) / dt : Vector3{};
  lastTargetPosition_ = p;
  hasLast_ = true;
  return v;
}

void FolllowCamera::FixedUpdate() {
  engine::Node* t = target.get();
  if (!t) return;
  engine::Transform& cam = transform();
  Vector3 p = t->transform().position();
  if (rotateFlag) {
    // Circle the target about its up axis, keeping the distance, looking at it.
    cam.rotateAround(p, t->transform().up(), orbitDegreesPerSecond * engine::Time::deltaTime());
    cam.lookAt(p);
    return;
  }
  Vector3 v = velocityOfTarget();
  Vector3 wanted = wantedPosition(p, t->transform().forward(), v);
  // With damping 2 and a 0.02 s step this is 0.04, so 4% of the way.
  float k = engine::Time::deltaTime() * heightDamping;
  cam.setPosition(slerpPoints(cam.position(), wanted, k));
  cam.lookAt(p);
}

ENGINE_REGISTER_COMPONENT(FolllowCamera)

}  // namespace game

/*
 * Animates scenery from Update. The looping prop steps its position and its angles toward separate
 * targets, and returns each to the value saved in Start once it is close enough. The other three
 * multiply a small rotation onto the current one; the side it is multiplied on decides whether the
 * axis is the object's own or the world's.
 */
#include "game/missions/TurningScenery.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace game {

using engine::Vector3;

namespace {

// Compares axis by axis, so the tolerance is a box around b and not a distance.
bool within(const Vector3& a, const Vector3& b, float tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

/// Turns `from` toward `to` as directions by at most `maxRadians`, its length by at most `maxLength`.
Vector3 rotateTowards(const Vector3& from, const Vector3& to, float maxRadians, float maxLength) {
  float lf = from.magnitude(), lt = to.magnitude();
  float len = lf + std::clamp(lt - lf, -maxLength, maxLength);
  // A vector of almost no length has no direction to turn, so it moves in a straight line instead.
  if (lf < 1e-6f || lt < 1e-6f) return Vector3::MoveTowards(from, to, maxLength);
  Vector3 a = from / lf, b = to / lt;
  // Rounding can push the dot product of two unit vectors just past 1, where acos would return
  // NaN.
  float angle = std::acos(std::clamp(Vector3::Dot(a, b), -1.0f, 1.0f));
  if (angle <= maxRadians || angle < 1e-6f) return b * len;
  Vector3 axis = Vector3::Cross(a, b);
  // Opposite directions have no cross product to turn about, so a perpendicular axis is built,
  // from up, or from right when a is itself nearly vertical.
  if (axis.sqrMagnitude() < 1e-12f) axis = Vector3::Cross(a, std::fabs(a.y) < 0.9f ? Vector3::up() : Vector3::right());
  Vector3 dir = engine::Quaternion::AngleAxis(maxRadians * 57.29578f, axis.normalized()) * a;
  return dir * len;
}

}  // namespace

void TP_PropMovementScript::describe(engine::ClassBuilder<TP_PropMovementScript>& c) {
  c.field("isMoving", &TP_PropMovementScript::isMoving);
  c.field("targetPosition", &TP_PropMovementScript::targetPosition);
  c.field("speed", &TP_PropMovementScript::speed);
  c.field("isRotating", &TP_PropMovementScript::isRotating);
  c.field("targetRotation", &TP_PropMovementScript::targetRotation);
  c.field("speedRotation", &TP_PropMovementScript::speedRotation);
  c.field("TrahsHold", &TP_PropMovementScript::TrahsHold);
}

void TP_PropMovementScript::Start() {
  startPosition = transform().position();
  startRotation = transform().localEulerAngles();
  // A field value below 0.15 is raised here, so a smaller setting has no effect.
  TrahsHold = std::max(TrahsHold, 0.15f);
}

void TP_PropMovementScript::Update() { step(engine::Time::deltaTime()); }

void TP_PropMovementScript::step(float dt) {
  engine::Transform& t = transform();
  if (isMoving) {
    Vector3 p = Vector3::MoveTowards(t.position(), targetPosition, speed * dt);
    // Arrival puts the prop at its start instead of the target, which makes the loop. With a
    // target x of 10 and a tolerance of 0.15, a step that reaches 9.9 jumps back, if y and z match
    // too.
    t.setPosition(within(p, targetPosition, TrahsHold) ? startPosition : p);
  }
  if (isRotating) {
    // The three angles are treated as one vector: its direction turns by speedRotation * dt at
    // most, and its length changes by at most 1 a call.
    Vector3 a = rotateTowards(t.localEulerAngles(), targetRotation, speedRotation * dt, 1.0f);
    t.setLocalEulerAngles(within(a, targetRotation, TrahsHold) ? startRotation : a);
  }
}

void TP_RotatingScript::describe(engine::ClassBuilder<TP_RotatingScript>& c) {
  c.field("xRotation", &TP_RotatingScript::xRotation);
  c.field("yRotation", &TP_RotatingScript::yRotation);
  c.field("zRotation", &TP_RotatingScript::zRotation);
  c.field("SpeedRotation", &TP_RotatingScript::SpeedRotation);
}

void TP_RotatingScript::Update() {
  Vector3 axis{xRotation, yRotation, zRotation};
  // A zero axis cannot be normalized, so the object stays as it is.
  if (axis.sqrMagnitude() < 1e-12f) return;
  // There is no frame time in this step: 5 degrees a frame is 300 a second at 60 frames.
  transform().setLocalRotation(transform().localRotation() * engine::Quaternion::AngleAxis(SpeedRotation, axis.normalized()));
}

void RotateTanks::describe(engine::ClassBuilder<RotateTanks>& c) { c.field("speed", &RotateTanks::speed); }

void RotateTanks::Update() {
  engine::Transform& t = transform();
  // Multiplying on the left turns about the world's vertical, even when the tank is tilted.
  t.setRotation(engine::Quaternion::AngleAxis(speed * engine::Time::deltaTime(), Vector3::up()) * t.rotation());
}

void RotateWheels::Update() {
  engine::Transform& t = transform();
  // Multiplying on the right keeps the turn on the wheel's own x axis; a frame of 0.02 s adds 12
  // degrees.
  t.setLocalRotation(t.localRotation() * engine::Quaternion::AngleAxis(kDegreesPerSecond * engine::Time::deltaTime(), Vector3::right()));
}

ENGINE_REGISTER_COMPONENT(TP_PropMovementScript)
ENGINE_REGISTER_COMPONENT(TP_RotatingScript)
ENGINE_REGISTER_COMPONENT(RotateTanks)
ENGINE_REGISTER_COMPONENT(RotateWheels)

}  // namespace game

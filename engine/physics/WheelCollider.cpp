/*
 * Simulates a wheel as one ray and a set of forces on the attached body. In each step
 * probeGround() has to come first: it stores the contact and compression that simulate() reads to
 * work out suspension and grip. The spin carries over between steps, driven by the motor, slowed
 * by the brake and changed by the reaction to forward grip. Settings are filtered in Awake() for
 * loaded fields and in the setters after that.
 */
#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(WheelCollider)

float WheelFrictionCurve::evaluate(float slip) const {
  // With the default curve, slip 0.5 gives 10000 N, slip 1 the peak of 20000 N, slip 1.5 gives
  // 15000 N, and from slip 2 on it stays at 10000 N.
  const float x = std::fabs(slip);
  float v;
  if (x <= 0.0f) {
    v = 0.0f;
  } else if (extremumSlip > 0.0f && x < extremumSlip) {
    v = extremumValue * x / extremumSlip;
  } else if (x < asymptoteSlip && asymptoteSlip > extremumSlip) {
    // The branch condition keeps this divisor above zero. A curve whose asymptote does not lie
    // beyond its extremum skips the slope and drops straight to the asymptote value.
    const float t = (x - extremumSlip) / (asymptoteSlip - extremumSlip);
    v = extremumValue + (asymptoteValue - extremumValue) * t;
  } else {
    v = asymptoteValue;
  }
  return std::max(0.0f, v * stiffness);
}

void WheelCollider::describe(ClassBuilder<WheelCollider>& c) {
  c.field("radius", &WheelCollider::radius_);
  c.field("suspensionDistance", &WheelCollider::suspensionDistance_);
  c.field("spring", &WheelCollider::spring_);
  c.field("damper", &WheelCollider::damper_);
  c.field("mass", &WheelCollider::mass_);
  c.field("motorTorque", &WheelCollider::motorTorque_);
  c.field("brakeTorque", &WheelCollider::brakeTorque_);
  c.field("forwardExtremumSlip", &WheelCollider::forwardExtremumSlip_);
  c.field("forwardExtremumValue", &WheelCollider::forwardExtremumValue_);
  c.field("forwardAsymptoteSlip", &WheelCollider::forwardAsymptoteSlip_);
  c.field("forwardAsymptoteValue", &WheelCollider::forwardAsymptoteValue_);
  c.field("forwardStiffness", &WheelCollider::forwardStiffness_);
  c.field("sidewaysExtremumSlip", &WheelCollider::sidewaysExtremumSlip_);
  c.field("sidewaysExtremumValue", &WheelCollider::sidewaysExtremumValue_);
  c.field("sidewaysAsymptoteSlip", &WheelCollider::sidewaysAsymptoteSlip_);
  c.field("sidewaysAsymptoteValue", &WheelCollider::sidewaysAsymptoteValue_);
  c.field("sidewaysStiffness", &WheelCollider::sidewaysStiffness_);
}

void WheelCollider::Awake() {
  Collider::Awake();
  // Values from a scene file arrive unchecked: each unusable one takes its default.
  bool fixed = false;
  auto keep = [&](float& v, float fallback, float min, float max = std::numeric_limits<float>::max()) {
    if (std::isfinite(v) && v >= min && v <= max) return;
    v = fallback;
    fixed = true;
  };
  // The fallbacks repeat the initial values in the class by hand, so change both together.
  keep(radius_, 0.5f, 0.0f, kMaxReach);
  keep(suspensionDistance_, 0.1f, 0.0f, kMaxReach);
  keep(spring_, 35000.0f, 0.0f);
  keep(damper_, 4500.0f, 0.0f);
  keep(mass_, 20.0f, 1e-4f);
  keep(brakeTorque_, 0.0f, 0.0f);
  // Either sign is a valid torque, so only a value that is not finite is replaced.
  if (!std::isfinite(motorTorque_)) motorTorque_ = 0.0f, fixed = true;
  const WheelFrictionCurve curve;
  keep(forwardExtremumSlip_, curve.extremumSlip, 0.0f);
  keep(forwardExtremumValue_, curve.extremumValue, 0.0f);
  keep(forwardAsymptoteSlip_, curve.asymptoteSlip, 0.0f);
  keep(forwardAsymptoteValue_, curve.asymptoteValue, 0.0f);
  keep(forwardStiffness_, curve.stiffness, 0.0f);
  keep(sidewaysExtremumSlip_, curve.extremumSlip, 0.0f);
  keep(sidewaysExtremumValue_, curve.extremumValue, 0.0f);
  keep(sidewaysAsymptoteSlip_, curve.asymptoteSlip, 0.0f);
  keep(sidewaysAsymptoteValue_, curve.asymptoteValue, 0.0f);
  keep(sidewaysStiffness_, curve.stiffness, 0.0f);
  if (fixed) Log::warning("WheelCollider on " + node().path() + ": unusable values replaced by defaults");
}

WheelFrictionCurve WheelCollider::forwardFriction() const {
  return {forwardExtremumSlip_, forwardExtremumValue_, forwardAsymptoteSlip_, forwardAsymptoteValue_,
          forwardStiffness_};
}

WheelFrictionCurve WheelCollider::sidewaysFriction() const {
  return {sidewaysExtremumSlip_, sidewaysExtremumValue_, sidewaysAsymptoteSlip_, sidewaysAsymptoteValue_,
          sidewaysStiffness_};
}

namespace {
bool usable(const WheelCollider& w, const char* what, float v, float min,
            float max = std::numeric_limits<float>::max()) {
  if (std::isfinite(v) && v >= min && v <= max) return true;
  Log::warning(std::string("WheelCollider.") + what + " on " + w.node().path() + ": not a usable value, ignored");
  return false;
}

// Stops at the first bad value, so a curve is taken whole or not at all and logs one line.
bool usable(const WheelCollider& w, const WheelFrictionCurve& c) {
  for (float v : {c.extremumSlip, c.extremumValue, c.asymptoteSlip, c.asymptoteValue, c.stiffness})
    if (!usable(w, "friction", v, 0.0f)) return false;
  return true;
}
}  // namespace

void WheelCollider::setRadius(float m) {
  if (usable(*this, "radius", m, 0.0f, kMaxReach)) radius_ = m;
}
void WheelCollider::setSuspensionDistance(float m) {
  if (usable(*this, "suspensionDistance", m, 0.0f, kMaxReach)) suspensionDistance_ = m;
}
void WheelCollider::setSuspension(float springNPerM, float damperNsPerM) {
  // Both values must pass before either is stored, so spring and damper never change by halves.
  if (usable(*this, "spring", springNPerM, 0.0f) && usable(*this, "damper", damperNsPerM, 0.0f)) {
    spring_ = springNPerM;
    damper_ = damperNsPerM;
  }
}
void WheelCollider::setMass(float kg) {
  if (usable(*this, "mass", kg, 1e-4f)) mass_ = kg;
}
void WheelCollider::setForwardFriction(const WheelFrictionCurve& c) {
  if (!usable(*this, c)) return;
  forwardExtremumSlip_ = c.extremumSlip;
  forwardExtremumValue_ = c.extremumValue;
  forwardAsymptoteSlip_ = c.asymptoteSlip;
  forwardAsymptoteValue_ = c.asymptoteValue;
  forwardStiffness_ = c.stiffness;
}
void WheelCollider::setSidewaysFriction(const WheelFrictionCurve& c) {
  if (!usable(*this, c)) return;
  sidewaysExtremumSlip_ = c.extremumSlip;
  sidewaysExtremumValue_ = c.extremumValue;
  sidewaysAsymptoteSlip_ = c.asymptoteSlip;
  sidewaysAsymptoteValue_ = c.asymptoteValue;
  sidewaysStiffness_ = c.stiffness;
}
void WheelCollider::setMotorTorque(float nm) {
  // Negative torque drives backward, so finiteness is the only test; usable() is called below just
  // for its warning.
  if (std::isfinite(nm)) motorTorque_ = nm;
  else usable(*this, "motorTorque", nm, 0.0f);
}
void WheelCollider::setBrakeTorque(float nm) {
  if (usable(*this, "brakeTorque", nm, 0.0f)) brakeTorque_ = nm;
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
  // In the air the caller's hit is left untouched.
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

bool WheelCollider::cast(WheelHit& hit, float& compression) const {
  PhysicsWorld* world = PhysicsWorld::of(scene());
  if (!world) return false;
  const Transform& t = transform();
  const Vector3 origin = t.transformPoint(center());
  const Vector3 down = -t.up();
  // The ray starts at the wheel's centre and must cover the full travel plus the radius: 0.6 m by
  // default.
  const float reach = suspensionDistance_ + radius_;
  RaycastHit r;
  if (!world->castRay(origin, down, r, reach, Physics::kDefaultRaycastLayers, false, attachedRigidbody())) return false;
  hit.point = r.point;
  hit.normal = r.normal;
  hit.collider = r.collider;
  // With a reach of 0.6 m, ground at 0.55 m gives 0.05 m. Ground nearer than the radius gives more
  // than the suspension's travel.
  compression = reach - r.distance;
  return true;
}

namespace {
// kg that a push along `dir` at `point` meets: the body's mass and its turning about the centre.
float effectiveMass(const Rigidbody& rb, const Vector3& point, const Vector3& dir) {
  // The cross product is the torque of a unit push. Turned into the body's frame, it can be
  // divided by the inertia axis by axis. For 1000 kg, a local x of 1 and an inertia of 500 there,
  // k is 0.001 + 0.002, so the push meets about 333 kg.
  const Vector3 arm = Vector3::Cross(point - rb.worldCenterOfMass(), dir);
  const Vector3 local = Quaternion::Inverse(rb.rotation()) * arm;
  const Vector3 i = rb.inertiaTensor();
  const float k = 1.0f / rb.mass() + local.x * local.x / i.x + local.y * local.y / i.y + local.z * local.z / i.z;
  return 1.0f / k;
}
}  // namespace

void WheelCollider::probeGround() {
  WheelHit h;
  // cast() leaves its outputs alone on a miss, so the old compression has to be cleared here.
  compression_ = 0.0f;
  grounded_ = cast(h, compression_);
  hit_ = grounded_ ? h : WheelHit{};
}

void WheelCollider::simulate(float dt, int groundedWheelsOnBody) {
  Rigidbody* rb = attachedRigidbody();
  WheelHit h = hit_;
  const float compression = compression_;
  // A radius of zero is accepted by the setter; the floors here and on the inertia keep the
  // divisions below finite.
  const float r = std::max(radius_, 1e-3f);
  const float inertia = std::max(0.5f * mass_ * r * r, 1e-4f);  // a disc, kg·m²
  spin_ += motorTorque_ / inertia * dt;
  const float braked = brakeTorque_ / inertia * dt;
  // The brake stops the wheel but never reverses it: if it can take 4 rad/s this step, a spin of 3
  // becomes 0 and one of 10 becomes 6.
  spin_ = std::fabs(spin_) <= braked ? 0.0f : spin_ - std::copysign(braked, spin_);
  // Motor and brake have already acted, so a wheel in the air still spins up or down. hit_ keeps
  // what probeGround() stored, with zero force and slips.
  if (!grounded_ || !rb || rb->isKinematic()) return;
  const Vector3 up = transform().up();
  const Vector3 v = rb->getPointVelocity(h.point);
  const float wheels = static_cast<float>(std::max(1, groundedWheelsOnBody));
  const float share = effectiveMass(*rb, h.point, up) / wheels;
  // Suspension: a spring from full extension and a damper on the closing speed. The step applies
  // them explicitly, so both are held below what the wheel's share of the mass can take in one
  // step without ringing.
  const float spring = std::min(spring_, share / (dt * dt));
  const float damper = std::min(damper_, share / dt);
  const float closing = -Vector3::Dot(v, up);
  // On a fast rebound the damper term can outweigh the spring; the floor keeps the suspension from
  // pulling the body down.
  const float load = std::max(0.0f, spring * compression + damper * closing);
  h.force = load;
  // Grip in the ground plane, each side no stronger than what stops its slip within the step.
  Vector3 fwd = Vector3::ProjectOnPlane(transform().forward(), h.normal).normalized();
  // A forward axis along the normal leaves nothing in the plane, so the up axis gives the
  // direction instead.
  if (fwd == Vector3{}) fwd = Vector3::ProjectOnPlane(transform().up(), h.normal).normalized();
  const Vector3 side = Vector3::Cross(h.normal, fwd).normalized();
  const float shareF = effectiveMass(*rb, h.point, fwd) / wheels;
  const float shareS = effectiveMass(*rb, h.point, side) / wheels;
  const float slipF = spin_ * r - Vector3::Dot(v, fwd);
  const float slipS = Vector3::Dot(v, side);
  // Grip slows the wheel's surface and speeds up the body, so both terms close the slip. With r
  // 0.5, inertia 2.5, a share of 250 kg and a step of 0.02 s, a slip of 1 m/s is capped at about
  // 481 N, far below the default curve's 20000 N.
  float ff = std::min(forwardFriction().evaluate(slipF), std::fabs(slipF) / (dt * (r * r / inertia + 1.0f / shareF)));
  ff = std::copysign(ff, slipF);
  // Sideways, only the body's share of mass resists, as the wheel has no spin in that direction.
  float fs = std::min(sidewaysFriction().evaluate(slipS), std::fabs(slipS) * shareS / dt);
  fs = -std::copysign(fs, slipS);
  // The same force acts back on the wheel; without this, the cap above would not match the slip it
  // closes.
  spin_ -= ff * r / inertia * dt;
  h.forwardSlip = slipF;
  h.sidewaysSlip = slipS;
  rb->addForceAtPosition(up * load + fwd * ff + side * fs, h.point);
  hit_ = h;
}

}  // namespace engine

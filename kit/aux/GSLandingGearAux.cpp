/*
 * Turns ray distance and leg motion into one force on the aircraft's rigid body. Start settles the
 * settings, fills in missing references and converts the distances to world size once. FixedUpdate
 * then estimates the leg's velocity from its change of position, splits it along the projector,
 * the axle and the remaining rolling direction, and casts the ray. A hit gives a compression that
 * scales the push and both brakes, and their sum is applied where the leg sits. The filtered
 * velocity, last position and last time carry over from step to step, so Start has to seed them
 * first.
 */
#include "kit/aux/GSLandingGearAux.h"

#include <cmath>
#include <cstdio>

#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/aux/AuxMath.h"
#include "kit/controls/GPivot.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Vector3;

// Registers the settings only. Working values such as velocity, compression and lastForce are left
// out, and so is gearsTargetValueThreshold.
void GSLandingGearAux::describe(engine::ClassBuilder<GSLandingGearAux>& c) {
  c.field("activationCondition", &GSLandingGearAux::activationCondition,
          {{"never", 0}, {"ifVelmo5", 1}, {"always", 2}});
  c.field("activationExclude", &GSLandingGearAux::activationExclude);
  c.field("activationPlaceHere", &GSLandingGearAux::activationPlaceHere);
  c.field("activationPlaceHereDelta", &GSLandingGearAux::activationPlaceHereDelta);
  c.field("debugVerbose", &GSLandingGearAux::debugVerbose);
  c.field("projectorLocalDirection", &GSLandingGearAux::projectorLocalDirection);
  c.field("projectorDistanceIsRelative", &GSLandingGearAux::projectorDistanceIsRelative);
  c.field("projectorBaseDistance", &GSLandingGearAux::projectorBaseDistance).within(0.0, 1e4);
  c.field("projectorMaxDistance", &GSLandingGearAux::projectorMaxDistance).within(0.0, 1e4);
  c.field("separatorForce", &GSLandingGearAux::separatorForce);
  c.field("separatorMinForce", &GSLandingGearAux::separatorMinForce).within(-1e6, 1e6);
  c.field("separatorMaxForce", &GSLandingGearAux::separatorMaxForce).within(-1e6, 1e6);
  c.field("separatorForceExponent", &GSLandingGearAux::separatorForceExponent).within(0.0, 100.0);
  c.field("separatorMassExponent", &GSLandingGearAux::separatorMassExponent).within(0.0, 4.0);
  c.field("separatorDamping", &GSLandingGearAux::separatorDamping).within(0.0, 1e6);
  c.field("velocityFilter", &GSLandingGearAux::velocityFilter).within(0.0, 1.0);
  c.field("spinLocalDirection", &GSLandingGearAux::spinLocalDirection);
  c.field("forwardFrictionMinMultiplier", &GSLandingGearAux::forwardFrictionMinMultiplier).within(-1e6, 1e6);
  c.field("forwardFrictionMaxMultiplier", &GSLandingGearAux::forwardFrictionMaxMultiplier).within(-1e6, 1e6);
  c.field("forwardFrictionMassExponent", &GSLandingGearAux::forwardFrictionMassExponent).within(0.0, 4.0);
  c.field("forwardFrictionMaxSpeed", &GSLandingGearAux::forwardFrictionMaxSpeed).within(0.0, 1e4);
  c.field("sidewaysFrictionMinMultiplier", &GSLandingGearAux::sidewaysFrictionMinMultiplier).within(-1e6, 1e6);
  c.field("sidewaysFrictionMaxMultiplier", &GSLandingGearAux::sidewaysFrictionMaxMultiplier).within(-1e6, 1e6);
  c.field("sidewaysFrictionMassExponent", &GSLandingGearAux::sidewaysFrictionMassExponent).within(0.0, 4.0);
  c.field("sidewaysFrictionMaxSpeed", &GSLandingGearAux::sidewaysFrictionMaxSpeed).within(0.0, 1e4);
  c.field("gearsPivot", &GSLandingGearAux::gearsPivot);
  c.field("gearsTargetValue", &GSLandingGearAux::gearsTargetValue).within(-1e6, 1e6);
  c.field("debug", &GSLandingGearAux::debug);
  c.field("parentRigidbody", &GSLandingGearAux::parentRigidbody);
  c.field("parentGAircraft", &GSLandingGearAux::parentGAircraft);
}

engine::Rigidbody* GSLandingGearAux::findRigidbody() const { return aux::findUp<engine::Rigidbody>(&node()); }

GAircraft* GSLandingGearAux::findGAircraft() const { return aux::findUp<GAircraft>(&node()); }

void GSLandingGearAux::Start() {
  // Any condition but always switches off the leg's own node and returns before activationExclude
  // is touched, so the node this leg would replace stays as it was. The header's default,
  // ifVelmo5, takes this path.
  if (activationCondition != ActivationCondition::always) {
    node().setActive(false);
    return;
  }
  constexpr const char* k = "GSLandingGearAux";
  // The last number in each call equals the field's default in the header; keep the two in step
  // when changing either.
  aux::keepNumber(projectorBaseDistance, 0.0f, 1e4f, 1.0f / 3.0f, k, "projectorBaseDistance");
  aux::keepNumber(projectorMaxDistance, 0.0f, 1e4f, 2.0f / 3.0f, k, "projectorMaxDistance");
  aux::keepNumber(separatorMinForce, -1e6f, 1e6f, 0.0f, k, "separatorMinForce");
  aux::keepNumber(separatorMaxForce, -1e6f, 1e6f, 3.0f, k, "separatorMaxForce");
  aux::keepNumber(separatorForceExponent, 0.0f, 100.0f, 1.0f, k, "separatorForceExponent");
  aux::keepNumber(separatorMassExponent, 0.0f, 4.0f, 1.0f, k, "separatorMassExponent");
  aux::keepNumber(separatorDamping, 0.0f, 1e6f, 0.0f, k, "separatorDamping");
  aux::keepNumber(velocityFilter, 0.0f, 1.0f, 0.3f, k, "velocityFilter");
  aux::keepNumber(forwardFrictionMinMultiplier, -1e6f, 1e6f, 0.0f, k, "forwardFrictionMinMultiplier");
  aux::keepNumber(forwardFrictionMaxMultiplier, -1e6f, 1e6f, 0.0f, k, "forwardFrictionMaxMultiplier");
  aux::keepNumber(sidewaysFrictionMinMultiplier, -1e6f, 1e6f, 1.0f, k, "sidewaysFrictionMinMultiplier");
  aux::keepNumber(sidewaysFrictionMaxMultiplier, -1e6f, 1e6f, 1.0f, k, "sidewaysFrictionMaxMultiplier");
  aux::keepNumber(forwardFrictionMaxSpeed, 0.0f, 1e4f, 1.0f, k, "forwardFrictionMaxSpeed");
  aux::keepNumber(sidewaysFrictionMaxSpeed, 0.0f, 1e4f, 1.0f, k, "sidewaysFrictionMaxSpeed");
  // A zero vector has no direction to normalize, so the projector falls back to local down and,
  // below, the axle to local x.
  if (!aux::keepVector(projectorLocalDirection, 1e6f, k, "projectorLocalDirection") ||
      projectorLocalDirection.sqrMagnitude() == 0.0f)
    projectorLocalDirection = {0.0f, -1.0f, 0.0f};
  if (!aux::keepVector(spinLocalDirection, 1e6f, k, "spinLocalDirection") || spinLocalDirection.sqrMagnitude() == 0.0f)
    spinLocalDirection = {1.0f, 0.0f, 0.0f};

  if (engine::Node* n = activationExclude.get()) n->setActive(false);
  // References set in the scene win; the search runs only for empty ones.
  if (!parentRigidbody) parentRigidbody.reset(findRigidbody());
  if (!parentGAircraft) parentGAircraft.reset(findGAircraft());
  // Seeds the velocity estimate. Without it the first sample would measure the jump from the world
  // origin to the leg.
  lastPosition = transform().position();
  lastTime = engine::Time::fixedTime();
  if (projectorDistanceIsRelative) {
    const Vector3 s = transform().lossyScale();
    // Absolute values let a mirrored leg count at full size: scale (2, 2, -2) averages 2, so the
    // default distances become 0.667 and 1.333. The fields are overwritten, so running this twice
    // would scale them twice.
    projectorDistanceScale = (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
    projectorBaseDistance *= projectorDistanceScale;
    projectorMaxDistance *= projectorDistanceScale;
  }
}

void GSLandingGearAux::FixedUpdate() {
  const Vector3 p = transform().position();
  if (debugVerbose) {
    GAircraft* a = parentGAircraft.get();
    const float g = gearsPivot == "gears" ? (a ? a->inputGears_output : 0.0f) : GPivot::getAnyPivot(gearsPivot);
    char line[256];
    std::snprintf(line, sizeof line, "gearsdown = %s; gears = %g; gaircraft = %s;",
                  std::fabs(g - gearsTargetValue) < gearsTargetValueThreshold ? "true" : "false",
                  static_cast<double>(g), a ? a->node().name().c_str() : "null");
    engine::Log::info(line);
  }
  const float t = engine::Time::fixedTime();
  // When no time has passed the old velocity serves as the sample, which avoids a division by zero
  // and leaves the estimate unchanged.
  const Vector3 sample = t - lastTime > 0.0f ? (p - lastPosition) / (t - lastTime) : velocity;
  // Exponential smoothing: at 0.3, a leg that goes from rest to a steady 10 m/s reads 3, then 5.1,
  // then 6.57. A filter of 1 takes the raw sample; 0 freezes the velocity.
  velocity = velocity * (1.0f - velocityFilter) + sample * velocityFilter;
  lastTime = t;
  lastPosition = p;

  // Both directions must have unit length for the dot products below to give true components. With
  // d = (0, -1, 0), s = (1, 0, 0) and velocity (1, -2, 10), vp is (0, -2, 0), vs is (1, 0, 0) and
  // vr is (0, 0, 10).
  const Vector3 d = transform().transformDirection(projectorLocalDirection).normalized();
  const Vector3 s = transform().transformDirection(spinLocalDirection).normalized();
  const Vector3 vp = d * Vector3::Dot(velocity, d);
  const float k = Vector3::Dot(velocity, s);
  Vector3 vs = s * k;
  Vector3 vr = velocity - vp - vs;
  const float r = vr.magnitude();

  // Cleared before the ray, so a step without ground reports zero instead of the last contact.
  compression = 0.0f;
  lastForce = Vector3::zero();
  const float range = projectorMaxDistance - projectorBaseDistance;
  engine::RaycastHit hit;
  engine::Rigidbody* rb = parentRigidbody.get();
  // The range must be positive because the hit distance is divided by it; a maximum at or below
  // the base distance therefore gives no force.
  if (range > 0.0f && rb &&
      engine::Physics::raycast(p + d * projectorBaseDistance, d, hit, range, engine::Physics::kDefaultRaycastLayers)) {
    // x runs from 0 at the ray's start to 1 at its end. With a range of 1/3 m, a hit after 1/12 m
    // gives x = 0.25 and compression 0.75. An exponent of 2 would lower z to 0.5625, while
    // compression stays linear. The fmax keeps rounding from handing pow a negative base.
    const float x = hit.distance / range;
    const float z = std::pow(std::fmax(0.0f, 1.0f - x), separatorForceExponent);
    compression = 1.0f - x;
    if (debugVerbose) {
      char line[256];
      std::snprintf(line, sizeof line, "%s BasicGears: separator 0-1 = %g", node().name().c_str(),
                    static_cast<double>(x));
      engine::Log::info(line);
    }
    const float m = rb->mass();
    Vector3 f{};
    if (separatorForce) {
      // d points at the ground, so subtracting pushes away from it. With the default forces, z =
      // 0.75 and 1000 kg, the push is 2.25 * 1000 = 2250 N.
      f -= d * ((separatorMinForce + z * (separatorMaxForce - separatorMinForce)) * std::pow(m, separatorMassExponent));
      // Opposes motion both ways along the projector, so it slows the rebound as well as the
      // compression.
      f -= vp * (separatorDamping * std::pow(m, separatorMassExponent));
    }
    // Limits the speed the brake sees and keeps its direction, so the force stops growing above
    // the limit. Below it the brake is proportional to speed and fades to nothing at rest.
    if (r > forwardFrictionMaxSpeed) vr = vr / r * forwardFrictionMaxSpeed;
    if (k > sidewaysFrictionMaxSpeed) vs = vs / k * sidewaysFrictionMaxSpeed;
    f -= vr * ((forwardFrictionMinMultiplier + z * (forwardFrictionMaxMultiplier - forwardFrictionMinMultiplier)) *
               std::pow(m, forwardFrictionMassExponent));
    // With the default multipliers of 1, z has no effect: slipping at 0.5 m/s with 1000 kg gives
    // 500 N against the slip.
    f -= vs * ((sidewaysFrictionMinMultiplier + z * (sidewaysFrictionMaxMultiplier - sidewaysFrictionMinMultiplier)) *
               std::pow(m, sidewaysFrictionMassExponent));
    // A NaN or infinite force would spoil the body's motion, so it is dropped and lastForce stays
    // zero.
    if (f.isFinite()) {
      // Acting at the leg rather than at the centre of mass, the force also turns the aircraft,
      // which is how several legs can level it.
      rb->addForceAtPosition(f, p);
      lastForce = f;
    }
  }
  // Runs with or without ground contact, so the placed node follows the leg in the air too.
  if (engine::Node* n = activationPlaceHere.get()) n->transform().setPosition(p + activationPlaceHereDelta);
  if (engine::Node* n = debug.get()) n->transform().setPosition(p + s);
}

ENGINE_REGISTER_COMPONENT(GSLandingGearAux)

}  // namespace kit

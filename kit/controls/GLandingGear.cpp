/*
 * Drives one wheel of an aircraft: brake torque, tyre grip, optional motor torque and the look of
 * the visible wheel. Start finds the aircraft and the wheel collider and saves the friction values
 * that later steps scale, so it has to run before FixedUpdate. Each physics step then reads speed,
 * brakes and crash state from the aircraft, writes torque and friction to the collider, and places
 * and turns the visible nodes from the collider's state. Without a collider nothing happens;
 * without an aircraft only the visible part runs.
 */
#include "kit/controls/GLandingGear.h"

#include <cmath>

#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "kit/controls/GPivot.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Vector3;

void GLandingGear::describe(engine::ClassBuilder<GLandingGear>& c) {
  c.field("brakeForce_filter", &GLandingGear::brakeForce_filter);
  c.field("brakeForce", &GLandingGear::brakeForce);
  c.field("brakeForceHighSpeed", &GLandingGear::brakeForceHighSpeed);
  c.field("brakeForceHighSpeedThreshold", &GLandingGear::brakeForceHighSpeedThreshold);
  c.field("brakeForceHighSpeedExponent", &GLandingGear::brakeForceHighSpeedExponent);
  c.field("enabledParkAutoBrake", &GLandingGear::enabledParkAutoBrake);
  c.field("parkAutoBrakeSpeedThreshold", &GLandingGear::parkAutoBrakeSpeedThreshold);
  c.field("parkAutoBrakeSpeedThresholdForce", &GLandingGear::parkAutoBrakeSpeedThresholdForce);
  c.field("parkAutoBrakeForce", &GLandingGear::parkAutoBrakeForce);
  c.field("brakeResidualForce", &GLandingGear::brakeResidualForce);
  c.field("brakeBrokenForce", &GLandingGear::brakeBrokenForce);
  c.field("frictionExponentBaseCoefficient", &GLandingGear::frictionExponentBaseCoefficient);
  c.field("frictionExponentDivisorCoefficient", &GLandingGear::frictionExponentDivisorCoefficient);
  c.field("visibleWheelRotating", &GLandingGear::visibleWheelRotating);
  // The numbers are written by hand and have to match GLandingGearRotatingAxis, which the switch
  // in FixedUpdate tests.
  c.field("visibleWheelRotatingAxis", &GLandingGear::visibleWheelRotatingAxis,
          {{"none", 0}, {"right", 1}, {"up", 2}, {"forward", 3}});
  c.field("visibleWheelRotatingRpmMultiplier", &GLandingGear::visibleWheelRotatingRpmMultiplier);
  c.field("visibleWheelSuspension", &GLandingGear::visibleWheelSuspension);
  c.field("enableTorque", &GLandingGear::enableTorque);
  c.field("torqueUsePivot", &GLandingGear::torqueUsePivot);
  c.field("torqueUsePivotMultiplier", &GLandingGear::torqueUsePivotMultiplier);
}

void GLandingGear::Start() {
  gAircraft_.reset();
  engine::Node* n = &node();
  // The search begins at this node and climbs at most 30 levels, so the nearest aircraft wins and
  // a deeper one isn't found.
  for (int i = 0; i < 30 && n; ++i, n = n->parent())
    if (GAircraft* g = n->getComponent<GAircraft>()) {
      gAircraft_.reset(g);
      break;
    }
  wheel_.reset(getComponent<engine::WheelCollider>());
  if (engine::WheelCollider* w = wheel_.get()) {
    forwardFriction_ = w->forwardFriction();
    sidewaysFriction_ = w->sidewaysFriction();
    // These unscaled values are the baseline for grip. They have to be taken before the first step
    // writes scaled friction back to the collider.
    forwardFrictionExtremumValue = forwardFriction_.extremumValue;
    forwardFrictionAsymptoteValue = forwardFriction_.asymptoteValue;
    sidewaysFrictionExtremumValue = sidewaysFriction_.extremumValue;
    sidewaysFrictionAsymptoteValue = sidewaysFriction_.asymptoteValue;
  }
  if (engine::Node* s = visibleWheelSuspension.get()) visibleWheelInitialPositionRelative_ = s->transform().localPosition();
}

// The order of the tests sets the priority: crash, forced parking brake, pilot's brake, ordinary
// parking brake, then residual drag. With parkAutoBrakeSpeedThresholdForce set, a slow aircraft
// gets the parking force even while the pilot brakes; otherwise the pilot's input comes first.
float GLandingGear::brakeTarget(float v, float b, bool crashed) const {
  if (crashed) return std::fabs(brakeBrokenForce);
  if (parkAutoBrakeSpeedThresholdForce && enabledParkAutoBrake && v < parkAutoBrakeSpeedThreshold)
    return std::fabs(parkAutoBrakeForce);
  // Inputs up to 0.1 count as a released brake.
  if (std::fabs(b) > 0.1f) {
    // Above the threshold the force depends on speed. With a force of 500, an exponent of 0.5 and
    // a speed of 100 it is 500 * 10 = 5000, and half brake input gives 2500.
    const float a = v > brakeForceHighSpeedThreshold ? std::fabs(brakeForceHighSpeed * std::pow(v, brakeForceHighSpeedExponent))
                                                     : std::fabs(brakeForce);
    return a * b;
  }
  if (enabledParkAutoBrake && v < parkAutoBrakeSpeedThreshold) return std::fabs(parkAutoBrakeForce);
  return brakeResidualForce;
}

void GLandingGear::FixedUpdate() {
  engine::WheelCollider* w = wheel_.get();
  if (!w) return;
  if (GAircraft* g = gAircraft_.get()) {
    const float v = g->speed;
    const float a = brakeTarget(v, g->inputBrakes_output, g->isCrashed);
    // Moves a fixed share of the way to the target in each step. With a filter of 0.1 and a target
    // of 1000, the torque goes 0, 100, 190.
    brakeForce_filtered = a * brakeForce_filter + brakeForce_filtered * (1.0f - brakeForce_filter);
    brakeForce_unfiltered = a;
    // The wheel refuses torques that are no numbers or negative; a bad setting brakes nothing.
    w->setBrakeTorque(std::isfinite(brakeForce_filtered) && brakeForce_filtered > 0.0f ? brakeForce_filtered : 0.0f);

    // Grip is the base raised to -speed / divisor, so it is 1 at rest. With base 2, divisor 10 and
    // speed 20 it is 0.25; a crash uses a fixed -10 instead, giving 0.5.
    const float e = g->isCrashed ? -10.0f : -v;
    float grip = std::pow(frictionExponentBaseCoefficient, e / frictionExponentDivisorCoefficient);
    if (!std::isfinite(grip)) grip = 1.0f;
    // Scales the saved baseline, not the current value, because otherwise the loss of grip would
    // build up from step to step.
    forwardFriction_.extremumValue = forwardFrictionExtremumValue * grip;
    forwardFriction_.asymptoteValue = forwardFrictionAsymptoteValue * grip;
    sidewaysFriction_.extremumValue = sidewaysFrictionExtremumValue * grip;
    sidewaysFriction_.asymptoteValue = sidewaysFrictionAsymptoteValue * grip;
    w->setForwardFriction(forwardFriction_);
    w->setSidewaysFriction(sidewaysFriction_);

    if (enableTorque) {
      // The word "throttle" reads this aircraft's own output; any other name goes through the
      // pivot lookup.
      const float drive = torqueUsePivot == "throttle" ? g->inputThrottle_output : GPivot::getAnyPivot(torqueUsePivot);
      const float t = drive * torqueUsePivotMultiplier;
      w->setMotorTorque(std::isfinite(t) ? t : 0.0f);
    }
  }
  const engine::Transform& t = transform();
  if (engine::Node* s = visibleWheelSuspension.get()) {
    engine::WheelHit hit;
    // Off the ground, the contact point is taken at full suspension reach: 0.3 travel plus 0.4
    // radius puts it 0.7 below the collider.
    hitPosition = w->getGroundHit(hit) ? hit.point : t.position() - t.up() * (w->suspensionDistance() + w->radius());
    s->transform().setPosition(hitPosition);
    // Setting the world position first lets the transform convert it to local space. Only the
    // local y is kept, so the visible wheel moves up and down without drifting from its starting x
    // and z.
    const Vector3 local = s->transform().localPosition();
    s->transform().setLocalPosition(
        {visibleWheelInitialPositionRelative_.x, local.y, visibleWheelInitialPositionRelative_.z});
  }
  if (engine::Node* r = visibleWheelRotating.get()) {
    Vector3 axis;
    switch (visibleWheelRotatingAxis) {
      case GLandingGearRotatingAxis::right: axis = Vector3::right(); break;
      case GLandingGearRotatingAxis::up: axis = Vector3::up(); break;
      case GLandingGearRotatingAxis::forward: axis = Vector3::forward(); break;
      // Leaves the whole function, so a step added after the switch wouldn't run when the axis is
      // none.
      default: return;
    }
    const float radians = w->rpm() / 60.0f / 3.14159265f * 0.25f;
    engine::Transform& rt = r->transform();
    // Multiplying on the right turns the wheel about its own local axis and adds to the rotation
    // it already has.
    rt.setLocalRotation(rt.localRotation() * engine::Quaternion::AngleAxis(radians * 57.2957795f, axis));
  }
}

ENGINE_REGISTER_COMPONENT(GLandingGear)
ENGINE_REGISTER_COMPONENT(GSWheelAux)

}  // namespace kit

#pragma once
// A landing-gear wheel of a kit aircraft, beside the physics layer's WheelCollider on the same
// node: brake torque from the brake channel with a parking brake, a high-speed law, a residual
// and a crash brake; grip that falls with speed; an optional drive torque from the throttle or a
// registry value; and two cosmetic nodes, a suspension that follows the ground and a wheel that
// spins. The wheel rolls along its node's forward axis; it steers when a pivot turns its node.
#include <cstdint>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Component.h"

namespace kit {

class GAircraft;

class GLandingGear : public engine::Component {
  ENGINE_COMPONENT(GLandingGear)
 public:
  enum class GLandingGearRotatingAxis : std::int32_t { none = 0, right = 1, up = 2, forward = 3 };
  static void describe(engine::ClassBuilder<GLandingGear>& c);

  float brakeForce_filter = 0.25f;
  float brakeForce = 1000.0f;               ///< N·m at full brake input
  float brakeForceHighSpeed = 1000.0f;      ///< coefficient of the high-speed law
  float brakeForceHighSpeedThreshold = 999.0f;  ///< units/s
  float brakeForceHighSpeedExponent = 0.0f;
  bool enabledParkAutoBrake = true;
  float parkAutoBrakeSpeedThreshold = 2.0f;  ///< units/s
  bool parkAutoBrakeSpeedThresholdForce = true;
  float parkAutoBrakeForce = 25.0f;          ///< N·m
  float brakeResidualForce = 1.0f;           ///< N·m with no brake input
  float brakeBrokenForce = 100000.0f;        ///< N·m once crashed
  float frictionExponentBaseCoefficient = 2.0f;
  float frictionExponentDivisorCoefficient = 30.0f;  ///< units/s per halving (base 2)
  engine::Ref<engine::Node> visibleWheelRotating;
  GLandingGearRotatingAxis visibleWheelRotatingAxis = GLandingGearRotatingAxis::none;
  float visibleWheelRotatingRpmMultiplier = 1.0f;
  engine::Ref<engine::Node> visibleWheelSuspension;
  bool enableTorque = false;
  std::string torqueUsePivot = "throttle";
  float torqueUsePivotMultiplier = 10.0f;  ///< N·m per unit of the drive value

  void Start() override;
  void FixedUpdate() override;

  // Working values, public for tools and tests.
  float brakeForce_filtered = 0.0f;
  float brakeForce_unfiltered = 0.0f;
  float forwardFrictionExtremumValue = 20000.0f, forwardFrictionAsymptoteValue = 10000.0f;
  float sidewaysFrictionExtremumValue = 20000.0f, sidewaysFrictionAsymptoteValue = 10000.0f;
  engine::Vector3 hitPosition{};
  GAircraft* aircraft() const { return gAircraft_.get(); }
  engine::WheelCollider* wheel() const { return wheel_.get(); }
  /// The brake torque target for a speed and a brake input (step 2 of the wheel's step).
  float brakeTarget(float speed, float brake, bool crashed) const;

 private:
  engine::Ref<GAircraft> gAircraft_;
  engine::Ref<engine::WheelCollider> wheel_;
  engine::WheelFrictionCurve forwardFriction_, sidewaysFriction_;
  engine::Vector3 visibleWheelInitialPositionRelative_{};
};

/// The wheel under its second name; behaves identically.
class GSWheelAux : public GLandingGear {
  ENGINE_COMPONENT(GSWheelAux)
 public:
  using BaseComponent = GLandingGear;
};

}  // namespace kit

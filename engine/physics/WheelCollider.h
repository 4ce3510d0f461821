#pragma once
// A suspended, ray-based wheel on a body: a spring and damper along the wheel node's down axis,
// forward and sideways grip from slip curves, motor and brake torque on the wheel's spin. The
// wheel rolls along its node's forward axis; turn the node to steer.
#include "engine/physics/Collider.h"

namespace engine {

/// Grip against slip: rises from 0 to the extremum, then falls to the asymptote and stays.
struct WheelFrictionCurve {
  float extremumSlip = 1.0f;       ///< m/s
  float extremumValue = 20000.0f;  ///< N
  float asymptoteSlip = 2.0f;      ///< m/s
  float asymptoteValue = 10000.0f; ///< N
  float stiffness = 1.0f;          ///< multiplies the values
  /// N of grip at a slip of `slip` m/s (either sign; the result is not negative).
  float evaluate(float slip) const;
  bool operator==(const WheelFrictionCurve&) const = default;
};

struct WheelHit {
  Vector3 point;               ///< world, m
  Vector3 normal;              ///< world, unit
  float force = 0.0f;          ///< N of suspension
  float forwardSlip = 0.0f;    ///< m/s, wheel surface speed minus ground speed along the wheel
  float sidewaysSlip = 0.0f;   ///< m/s across the wheel
  Collider* collider = nullptr;
};

class WheelCollider : public Collider {
  ENGINE_COMPONENT(WheelCollider)
 public:
  using BaseComponent = Collider;
  static void describe(ClassBuilder<WheelCollider>& c);

  /// m: the largest radius and suspension travel taken; a wheel beyond it (1e30) is a mistake
  /// whose ray and forces would overflow.
  static constexpr float kMaxReach = 100.0f;
  float radius() const { return radius_; }
  void setRadius(float m);
  /// m of travel below the wheel's rest at the node.
  float suspensionDistance() const { return suspensionDistance_; }
  void setSuspensionDistance(float m);
  /// N/m and N·s/m.
  float spring() const { return spring_; }
  float damper() const { return damper_; }
  void setSuspension(float springNPerM, float damperNsPerM);
  /// kg of the wheel itself (its spin inertia is that of a disc).
  float mass() const { return mass_; }
  void setMass(float kg);

  WheelFrictionCurve forwardFriction() const;
  void setForwardFriction(const WheelFrictionCurve& curve);
  WheelFrictionCurve sidewaysFriction() const;
  void setSidewaysFriction(const WheelFrictionCurve& curve);

  /// N·m driving the wheel forward (negative: backward).
  float motorTorque() const { return motorTorque_; }
  void setMotorTorque(float nm);
  /// N·m, ≥ 0, against the spin.
  float brakeTorque() const { return brakeTorque_; }
  void setBrakeTorque(float nm);

  /// Revolutions per minute, positive rolling forward.
  float rpm() const { return spin_ * 60.0f / (2.0f * 3.14159265f); }
  bool isGrounded() const { return grounded_; }
  /// The ground contact of the last step; false in the air.
  bool getGroundHit(WheelHit& hit) const;

  ShapeDesc shapeDesc() const override { return {}; }
  void Awake() override;

  // One physics step, called by the world before it steps: first every wheel looks for the
  // ground, then each applies its forces knowing how many wheels share its body's load.
  void probeGround();
  void simulate(float seconds, int groundedWheelsOnBody);

 private:
  bool cast(WheelHit& hit, float& compression) const;
  float radius_ = 0.5f;
  float suspensionDistance_ = 0.1f;
  float spring_ = 35000.0f;
  float damper_ = 4500.0f;
  float mass_ = 20.0f;
  // The two curves as designer fields (see WheelFrictionCurve).
  float forwardExtremumSlip_ = 1.0f, forwardExtremumValue_ = 20000.0f;
  float forwardAsymptoteSlip_ = 2.0f, forwardAsymptoteValue_ = 10000.0f, forwardStiffness_ = 1.0f;
  float sidewaysExtremumSlip_ = 1.0f, sidewaysExtremumValue_ = 20000.0f;
  float sidewaysAsymptoteSlip_ = 2.0f, sidewaysAsymptoteValue_ = 10000.0f, sidewaysStiffness_ = 1.0f;
  float motorTorque_ = 0.0f;
  float brakeTorque_ = 0.0f;

  float spin_ = 0.0f;  // rad/s
  bool grounded_ = false;
  float compression_ = 0.0f;  // m from full extension
  WheelHit hit_;
};

}  // namespace engine

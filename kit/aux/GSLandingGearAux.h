#pragma once
// A ray-cast landing leg: each physics step it looks for the ground a short way along its
// projector direction and, when it finds it, pushes the aircraft off with a force that grows as
// the leg is compressed and brakes its motion along the rolling and axle directions. The simple
// alternative to a wheel; it can switch off the node it replaces.
#include <cstdint>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"

namespace kit {

class GAircraft;

class GSLandingGearAux : public engine::Component {
  ENGINE_COMPONENT(GSLandingGearAux)
 public:
  enum class ActivationCondition : std::int32_t { never = 0, ifVelmo5 = 1, always = 2 };

  ActivationCondition activationCondition = ActivationCondition::ifVelmo5;  ///< only `always` works
  engine::Ref<engine::Node> activationExclude;   ///< switched off when the leg starts
  engine::Ref<engine::Node> activationPlaceHere;  ///< moved to the leg every step
  engine::Vector3 activationPlaceHereDelta{};     ///< m, world offset of that node
  /// Log the gear value and the compression each step the ground is in range. Off by default:
  /// a line per leg and step would flood the log (and build text in the physics step).
  bool debugVerbose = false;
  engine::Vector3 projectorLocalDirection{0.0f, -1.0f, 0.0f};
  bool projectorDistanceIsRelative = true;  ///< scale the distances by the leg's world scale
  float projectorDistanceScale = 1.0f;
  float projectorBaseDistance = 1.0f / 3.0f;  ///< m: where the ray starts, full compression
  float projectorMaxDistance = 2.0f / 3.0f;   ///< m: where it ends, no compression
  bool separatorForce = true;
  float separatorMinForce = 0.0f, separatorMaxForce = 3.0f;  ///< N per kg^separatorMassExponent
  float separatorForceExponent = 1.0f;
  float separatorMassExponent = 1.0f;
  /// N·s/m per kg^separatorMassExponent against the leg's motion along its projector while the
  /// ground is in range. 0 leaves the push-off an undamped spring, which never comes to rest.
  float separatorDamping = 0.0f;
  engine::Vector3 velocity{};  ///< m/s, filtered
  float velocityFilter = 0.3f;
  float lastTime = 0.0f;
  engine::Vector3 lastPosition{};
  engine::Vector3 spinLocalDirection{1.0f, 0.0f, 0.0f};  ///< the axle
  float forwardFrictionMinMultiplier = 0.0f, forwardFrictionMaxMultiplier = 0.0f;
  float forwardFrictionMassExponent = 1.0f;
  float forwardFrictionMaxSpeed = 1.0f;  ///< m/s
  float sidewaysFrictionMinMultiplier = 1.0f, sidewaysFrictionMaxMultiplier = 1.0f;
  float sidewaysFrictionMassExponent = 1.0f;
  float sidewaysFrictionMaxSpeed = 1.0f;  ///< m/s
  std::string gearsPivot = "gears";
  float gearsTargetValue = 1.0f;
  float gearsTargetValueThreshold = 0.1f;
  engine::Ref<engine::Node> debug;  ///< placed at the leg plus the axle direction
  engine::Ref<engine::Rigidbody> parentRigidbody;
  engine::Ref<GAircraft> parentGAircraft;

  /// The compression of the last step, 0 (none, or no ground) … 1 (full), and the force, N.
  float compression = 0.0f;
  engine::Vector3 lastForce{};

  static void describe(engine::ClassBuilder<GSLandingGearAux>& c);

  engine::Rigidbody* findRigidbody() const;
  GAircraft* findGAircraft() const;

  void Start() override;
  void FixedUpdate() override;
};

}  // namespace kit

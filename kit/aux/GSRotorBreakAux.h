#pragma once
// A rotor strike detector: a small body held at its place in the aircraft; when something strikes
// it while the watched drive turns fast enough, the aircraft is crashed.
#include <string>

#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"

namespace kit {

class GAircraft;

class GSRotorBreakAux : public engine::Component {
  ENGINE_COMPONENT(GSRotorBreakAux)
 public:
  engine::Vector3 startLocalPosition{};  ///< where it is held, in its parent's frame
  engine::Ref<GAircraft> parentGAircraft;
  std::string checkPivotId = "drive1";  ///< the drive whose speed is watched
  float checkRpmThreshold = 200.0f;     ///< rpm
  std::string name1, name2;             ///< the last striking collider's node and body's node

  static void describe(engine::ClassBuilder<GSRotorBreakAux>& c);

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  std::string rpmName_;  ///< checkPivotId + ".rpm", made at start
};

}  // namespace kit

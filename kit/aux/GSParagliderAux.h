#pragma once
// Weight-shift steering of a paraglider: the pilot's mass body hangs toward gravity below the wing
// within per-axis reach, rises a little as it swings sideways, and is moved by the roll and pitch
// controls. The component sits on the wing, the node of the aircraft.
//
// Moving the body's node alone changes nothing in the flight; with `moveableMass` set, the weight
// of that much of the aircraft's mass acts at the body instead of at the centre of mass (which
// then belongs to the wing): hanging low it keeps the wing level, and shifted it banks the wing,
// so the paraglider turns.
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"

namespace kit {

class GAircraft;

class GSParagliderAux : public engine::Component {
  ENGINE_COMPONENT(GSParagliderAux)
 public:
  engine::Ref<engine::Node> moveableMassBody;      ///< the pilot
  engine::Vector3 moveableExtrusion{1.0f, 1.0f, 1.0f};  ///< m, reach toward gravity per wing axis
  engine::Vector3 moveableMassBodyStartPosition{};  ///< wing-local, at start
  engine::Ref<GAircraft> aircraft;                  ///< on the wing's own node
  float moveableMass = 0.0f;                        ///< kg of the aircraft's mass that hangs in the body
  engine::Vector3 controlOffset{};                  ///< m, wing-local, the controls' share of the last step

  static void describe(engine::ClassBuilder<GSParagliderAux>& c);
  static engine::Vector3 MultiplyVector3Components(const engine::Vector3& a, const engine::Vector3& b) {
    return engine::Vector3::Scale(a, b);
  }

  void Start() override;
  void FixedUpdate() override;
};

}  // namespace kit

#pragma once
// Turns a propeller model about its own forward axis, faster the faster the plane it belongs to
// moves (the first Rigidbody up the hierarchy); a plane standing still idles.
#include "engine/scene/Component.h"

namespace engine {
class Rigidbody;
}

namespace game {

class PropellerSpin : public engine::Component {
  ENGINE_COMPONENT(PropellerSpin)

 public:
  float idleDegreesPerSecond = 540.0f;
  float degreesPerMetre = 36.0f;           ///< added per m/s of the plane's speed
  float maxDegreesPerSecond = 2400.0f;

  static void describe(engine::ClassBuilder<PropellerSpin>& c);
  /// The turning rate at `speed` m/s.
  float rate(float speed) const;
  void Update() override;

 private:
  // The plane's body, looked up again only when a component comes or goes or activity changes.
  engine::Rigidbody* body_ = nullptr;
  unsigned long long bodyComponentsAt_ = ~0ull, bodyActivityAt_ = ~0ull;
};

}  // namespace game

#pragma once
// Ring courses: each ring knows the one after it, exactly one ring of a chain is the target, and a
// pass through the target hands the target on and fades the passed ring's sign.
#include "engine/scene/Component.h"

namespace game {

class RingSign : public engine::Component {
  ENGINE_COMPONENT(RingSign)

 public:
  engine::Ref<engine::Node> indicator;  ///< faded out once the ring is passed; may be empty
  bool signing = false;                 ///< the ring is its chain's current target
  /// Level furniture switched by the pass: a finish shown, a "turn back" volume removed. Either
  /// may be empty; both act once, when the target passes on from this ring.
  engine::Ref<engine::Node> showOnPass;
  engine::Ref<engine::Node> hideOnPass;

  static void describe(engine::ClassBuilder<RingSign>& c);
  void Update() override;

  bool signEnabled() const { return signEnabled_; }
  /// Hands the target on from this ring (the chain advance of a pass); false if it was not the target.
  bool pass();

 private:
  bool signEnabled_ = false;
};

class RingData : public engine::Component {
  ENGINE_COMPONENT(RingData)

 public:
  engine::Ref<engine::Node> nextRing;  ///< empty on the last ring of a chain

  static void describe(engine::ClassBuilder<RingData>& c);
};

/// On the trigger volume of a ring: any collider entering it counts as a pass. With `ring` empty
/// it passes the nearest ring above it.
class RingCollision : public engine::Component {
  ENGINE_COMPONENT(RingCollision)

 public:
  engine::Ref<engine::Node> ring;

  static void describe(engine::ClassBuilder<RingCollision>& c);
  void OnTriggerEnter(engine::Collider& other) override;
};

/// A ring that switches itself off a second after the plane flew through it.
class RingDisable : public engine::Component {
  ENGINE_COMPONENT(RingDisable)

 public:
  static void describe(engine::ClassBuilder<RingDisable>& c);
  void OnTriggerEnter(engine::Collider& other) override;
  void Disable();
};

}  // namespace game

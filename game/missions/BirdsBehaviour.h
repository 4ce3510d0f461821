#pragma once
// Life around a level: flocks of birds that take off now and then (`BirdsBehaviour`, only at
// quality levels above 2) and wind particles made once at each ring (`CloudyParticleClone`).
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace game {

class BirdsBehaviour : public engine::Component {
  ENGINE_COMPONENT(BirdsBehaviour)

 public:
  engine::Ref<engine::Node> birdsTemplate;
  float birdTimer = 0.0f;  ///< s of game time at which the next flock starts
  /// The copies are made when the level starts and take off in turn; once all have flown, the
  /// one that left first starts again (a level in flight allocates nothing, and a long flight
  /// does not gather flocks without end).
  static constexpr int kFlocks = 3;

  static void describe(engine::ClassBuilder<BirdsBehaviour>& c);
  void Start() override;
  void Update() override;
  /// The copies made so far that have taken off (at most kFlocks).
  int flocksFlown() const { return flown_; }

 private:
  engine::Ref<engine::Node> flocks_[kFlocks];
  int next_ = 0;
  int flown_ = 0;
};

class CloudyParticleClone : public engine::Component {
  ENGINE_COMPONENT(CloudyParticleClone)

 public:
  engine::Ref<engine::Node> windparticle;
  std::vector<engine::Ref<engine::Node>> ring;
  engine::Vector3 particlePos;

  static void describe(engine::ClassBuilder<CloudyParticleClone>& c);
  void Start() override;
};

}  // namespace game

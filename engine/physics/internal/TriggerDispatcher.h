#pragma once
// Private to engine/physics: Bullet's dispatcher, minus the contact generation of a trigger box
// with something lying well inside it. A trigger only needs "inside or not", yet Bullet worked
// out the full box-box contact of the plane against the level's flight area on every step.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine::physics_detail {

class TriggerDispatcher : public btCollisionDispatcher {
 public:
  explicit TriggerDispatcher(btCollisionConfiguration* config);

  void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;

  /// Pairs whose contact generation was left out in the last pass (for tests).
  int skippedLastPass() const { return skipped_; }
  /// Off: every pair goes through Bullet's contact generation (for tests that compare).
  void setSkipping(bool on) { skipping_ = on; }

  /// Whether `inner`'s bounding box (as the broadphase has it) lies inside the box shape of
  /// `box`, margin included, by `depth` metres on every side.
  static bool boxInside(const btCollisionObject& box, const btCollisionObject& inner, btScalar depth);

 private:
  // A trigger pair found deep inside in pass `pass`, with the shapes it had then.
  struct Deep {
    const btCollisionAlgorithm* algorithm;
    const btCollisionShape* shape0;
    const btCollisionShape* shape1;
    int revision0, revision1;
    long long pass;
  };
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  bool skip(const btBroadphasePair& pair);

  std::vector<Deep> deep_;
  long long pass_ = 0;
  int skipped_ = 0;
  bool skipping_ = true;
};

}  // namespace engine::physics_detail

#pragma once
// Private to engine/physics: Bullet's tree broadphase, with more room around fast movers.
#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

/// Bullet's dynamic tree takes a moving object's leaf out and puts it back, and looks for the
/// leaf's new pairs in both trees, each time the object's box leaves the leaf's box. The leaf's
/// box is the object's with 5 cm around it, so an aircraft flying half a metre a step was taken
/// out, put back and searched for every step: most of a fleet's physics step. A leaf put back
/// here gets room for the next few steps of the object's last move instead, and never less than
/// Bullet's 5 cm; an object that moves little (a body at rest in a pile) keeps Bullet's room, so
/// piles find their pairs as before. Pairs may be found up to that room earlier; contacts still
/// come only from the shapes' own narrow phase.
class StepBroadphase : public btDbvtBroadphase {
 public:
  /// Steps of its last move an object may go on moving before its leaf is put back again.
  static constexpr btScalar kStepsOfRoom = 4;

  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;

  /// The room a leaf put back now gets, m: Bullet's, or more for an object that moved further.
  static btScalar roomFor(const btVector3& oldMin, const btVector3& oldMax, const btVector3& newMin,
                          const btVector3& newMax, btScalar least);
};

}  // namespace engine::physics_detail

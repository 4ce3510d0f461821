#include "engine/physics/internal/StepBroadphase.h"

#include <algorithm>

namespace engine::physics_detail {

btScalar StepBroadphase::roomFor(const btVector3& oldMin, const btVector3& oldMax, const btVector3& newMin,
                                 const btVector3& newMax, btScalar least) {
  // Either side of the box may stand still between two updates of one step (a ray's refresh
  // boxes the pose alone, the step boxes the sweep to the next pose): the larger shift is the move.
  btScalar moved = 0;
  for (int i = 0; i < 3; ++i)
    moved = std::max({moved, btFabs(newMin[i] - oldMin[i]), btFabs(newMax[i] - oldMax[i])});
  return std::max(least, kStepsOfRoom * moved);
}

void StepBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* dispatcher) {
  // Bullet's update reads the room from its global; it is set for this call only.
  const btScalar bullets = gDbvtMargin;
  gDbvtMargin = roomFor(proxy->m_aabbMin, proxy->m_aabbMax, aabbMin, aabbMax, bullets);
  btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
  gDbvtMargin = bullets;
}

}  // namespace engine::physics_detail

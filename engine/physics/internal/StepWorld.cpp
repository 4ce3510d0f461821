#include "engine/physics/internal/StepWorld.h"

#include <algorithm>

namespace engine::physics_detail {

bool StepWorld::fixedInPlace(const btCollisionObject* o) {
  // Rigid bodies move in the step (or change their compound's children in place), so they are
  // always refreshed; so are objects flagged kinematic, which follow a body's node.
  return o->getInternalType() != btCollisionObject::CO_RIGID_BODY &&
         (o->getCollisionFlags() & (btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT)) ==
             btCollisionObject::CF_STATIC_OBJECT;
}

void StepWorld::collectMovers() {
  movers_.clear();
  for (int i = 0; i < m_collisionObjects.size(); ++i)
    if (!fixedInPlace(m_collisionObjects[i])) movers_.push_back(m_collisionObjects[i]);
  moversStale_ = false;
}

void StepWorld::moved(btCollisionObject* object) {
  if (fixedInPlace(object) && object->getBroadphaseHandle()) moved_.push_back(object);
}

void StepWorld::updateAabbs() {
  if (moversStale_) collectMovers();
  if (moved_.empty()) {
    for (btCollisionObject* o : movers_) updateSingleAabb(o);
    return;
  }
  auto byIndex = [](const btCollisionObject* a, const btCollisionObject* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
  };
  std::sort(moved_.begin(), moved_.end(), byIndex);
  moved_.erase(std::unique(moved_.begin(), moved_.end()), moved_.end());
  // Both lists are in world order: walk them together.
  std::size_t m = 0;
  for (btCollisionObject* o : movers_) {
    while (m < moved_.size() && byIndex(moved_[m], o)) updateSingleAabb(moved_[m++]);
    updateSingleAabb(o);
  }
  while (m < moved_.size()) updateSingleAabb(moved_[m++]);
  moved_.clear();
}

void StepWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
  moversStale_ = true;
}

void StepWorld::removeCollisionObject(btCollisionObject* object) {
  std::erase(moved_, object);
  btDiscreteDynamicsWorld::removeCollisionObject(object);
  moversStale_ = true;
}

void StepWorld::addRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::addRigidBody(body);
  moversStale_ = true;
}

void StepWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  moversStale_ = true;
}

void StepWorld::removeRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::removeRigidBody(body);
  moversStale_ = true;
}

}  // namespace engine::physics_detail

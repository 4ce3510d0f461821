#include "engine/physics/internal/TriggerDispatcher.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {
// How far inside a trigger box something must lie for its contact generation to be left out, m.
// Well beyond a step's travel, so that near a face Bullet works everything out again, with
// points no older than the last steps.
constexpr btScalar kDeep = 1.0f;

bool solidPart(const btCollisionShape* s) {
  return s->getShapeType() == BOX_SHAPE_PROXYTYPE || s->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

// Shapes whose contact with an enclosing box Bullet always finds: boxes, balls, compounds of them.
bool enclosable(const btCollisionShape* s) {
  if (solidPart(s)) return true;
  if (!s->isCompound()) return false;
  const auto* c = static_cast<const btCompoundShape*>(s);
  for (int i = 0; i < c->getNumChildShapes(); ++i)
    if (!solidPart(c->getChildShape(i))) return false;
  return true;
}

// A box whose contacts only inform (a trigger): the solver never sees its points.
bool triggerBox(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
         o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

int revisionOf(const btCollisionShape* s) {
  return s->isCompound() ? static_cast<const btCompoundShape*>(s)->getUpdateRevision() : 0;
}
}  // namespace

TriggerDispatcher::TriggerDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(&TriggerDispatcher::nearCallback);
  deep_.reserve(16);
}

bool TriggerDispatcher::boxInside(const btCollisionObject& box, const btCollisionObject& inner, btScalar depth) {
  const btBroadphaseProxy* h = inner.getBroadphaseHandle();
  if (!h) return false;
  const btVector3 centre = (h->m_aabbMin + h->m_aabbMax) * btScalar(0.5);
  const btVector3 half = (h->m_aabbMax - h->m_aabbMin) * btScalar(0.5);
  const btTransform& pose = box.getWorldTransform();
  const btVector3 limit = static_cast<const btBoxShape*>(box.getCollisionShape())->getHalfExtentsWithMargin();
  const btVector3 rel = centre - pose.getOrigin();
  for (int i = 0; i < 3; ++i) {
    const btVector3 axis = pose.getBasis().getColumn(i);
    const btScalar reach = std::fabs(axis.x()) * half.x() + std::fabs(axis.y()) * half.y() + std::fabs(axis.z()) * half.z();
    if (!(std::fabs(axis.dot(rel)) + reach <= limit[i] - depth)) return false;
  }
  return true;
}

// Bullet's contact points of such a pair stay in its manifolds: all touching, as they were in
// the last pass that worked them out. That pass must itself have found the pair deep inside,
// so that Bullet has a part algorithm and points for every part, and the shapes must be the
// same, so that nothing Bullet rebuilds on a change waits for later.
bool TriggerDispatcher::skip(const btBroadphasePair& pair) {
  if (!pair.m_algorithm) return false;
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!needsCollision(o0, o1)) return false;
  const bool inside = (triggerBox(o0) && enclosable(o1->getCollisionShape()) && boxInside(*o0, *o1, kDeep)) ||
                      (triggerBox(o1) && enclosable(o0->getCollisionShape()) && boxInside(*o1, *o0, kDeep));
  if (!inside) return false;
  const Deep now{pair.m_algorithm, o0->getCollisionShape(), o1->getCollisionShape(),
                 revisionOf(o0->getCollisionShape()), revisionOf(o1->getCollisionShape()), pass_};
  auto it = std::find_if(deep_.begin(), deep_.end(), [&](const Deep& d) { return d.algorithm == now.algorithm; });
  if (it == deep_.end()) {
    deep_.push_back(now);
    return false;
  }
  // (Entries older than the last pass are gone already.)
  const bool same = it->shape0 == now.shape0 && it->shape1 == now.shape1 && it->revision0 == now.revision0 &&
                    it->revision1 == now.revision1;
  *it = now;
  return same;
}

void TriggerDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
  auto& self = static_cast<TriggerDispatcher&>(dispatcher);
  if (self.skipping_ && self.skip(pair)) {
    ++self.skipped_;
    return;
  }
  defaultNearCallback(pair, dispatcher, info);
}

void TriggerDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                                  btDispatcher* dispatcher) {
  ++pass_;
  skipped_ = 0;
  // Only pairs found deep in the pass before can be left out in this one.
  std::erase_if(deep_, [&](const Deep& d) { return d.pass < pass_ - 1; });
  btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
}

}  // namespace engine::physics_detail

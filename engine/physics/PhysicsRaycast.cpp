// Ray casts: Bullet's closest-hit query filtered by layer, trigger and body, with exact hits
// on boxes and balls.
#include <algorithm>
#include <cmath>

#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldState.h"

namespace engine {

using namespace physics_detail;

namespace {
// Bullet's ray cast at convex shapes stops within about a centimetre on short rays; boxes and
// balls, the usual runways and probes, get the exact answer.
void refineHit(const btCollisionShape* shape, const btTransform& pose, const Vector3& origin, const Vector3& dir,
               float length, RaycastHit& hit) {
  if (!shape) return;
  const btTransform inv = pose.inverse();
  const btVector3 o = inv * toBt(origin);
  const btVector3 d = inv.getBasis() * toBt(dir);
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    float tNear = 0.0f, tFar = length;
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-12f) {
        if (o[i] < -h[i] || o[i] > h[i]) return;
        continue;
      }
      float t0 = (-h[i] - o[i]) / d[i];
      float t1 = (h[i] - o[i]) / d[i];
      float s = -1.0f;
      if (t0 > t1) {
        std::swap(t0, t1);
        s = 1.0f;
      }
      if (t0 > tNear) {
        tNear = t0;
        axis = i;
        sign = s;
      }
      tFar = std::min(tFar, t1);
      if (tNear > tFar) return;
    }
    if (axis < 0) return;  // starts inside: keep Bullet's answer
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    hit.distance = tNear;
    hit.point = origin + dir * tNear;
    hit.normal = fromBt(pose.getBasis() * n).normalized();
  } else if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const float r = static_cast<const btSphereShape*>(shape)->getRadius();
    const float b = o.dot(d);
    const float c = o.length2() - r * r;
    const float disc = b * b - c;
    if (c < 0.0f || disc < 0.0f) return;
    const float t = -b - std::sqrt(disc);
    if (t < 0.0f || t > length) return;
    hit.distance = t;
    hit.point = origin + dir * t;
    hit.normal = fromBt(pose.getBasis() * (o + d * t)).normalized();
  }
}

struct RayFilter : btCollisionWorld::ClosestRayResultCallback {
  RayFilter(const btVector3& from, const btVector3& to, int mask, bool triggers, const Rigidbody* ignore)
      : ClosestRayResultCallback(from, to), mask(mask), triggers(triggers), ignore(ignore) {}
  int mask;
  bool triggers;
  const Rigidbody* ignore;
  Collider* hit = nullptr;
  const btCollisionShape* hitShape = nullptr;
  btTransform hitPose;

  bool accept(const Collider* c) const {
    if (c->isTrigger() && !triggers) return false;
    return (mask & LayerMask::bit(c->node().layer())) != 0;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ObjectTag* t = tagOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!t) return false;
    if (ignore && t->body == ignore) return false;
    if (t->collider) return accept(t->collider);
    return t->body && t->body->state() && !t->body->state()->children.empty();
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const ObjectTag* t = tagOf(r.m_collisionObject);
    if (!t) return m_closestHitFraction;
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    Collider* c = colliderOf(*t, child);
    if (!c || !accept(c)) return m_closestHitFraction;
    hit = c;
    const btCollisionShape* shape = r.m_collisionObject->getCollisionShape();
    hitPose = r.m_collisionObject->getWorldTransform();
    if (shape->isCompound()) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      if (child >= 0 && child < compound->getNumChildShapes()) {
        hitPose = hitPose * compound->getChildTransform(child);
        shape = compound->getChildShape(child);
      }
    }
    hitShape = shape;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};
}  // namespace

bool PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask, bool includeTriggers) {
  if (!origin.isFinite() || !direction.isFinite() || std::isnan(maxDistance)) {
    Log::warning("Physics.raycast: origin, direction and length must be numbers");
    return false;
  }
  const Vector3 dir = direction.normalized();
  if (dir == Vector3{} || maxDistance <= 0.0f) return false;
  refreshForQuery();
  return castRay(origin, dir, hit, maxDistance, layerMask, includeTriggers, nullptr);
}

bool PhysicsWorld::castRay(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask, bool includeTriggers, const Rigidbody* ignore) {
  const Vector3 dir = direction.normalized();
  if (dir == Vector3{} || !(maxDistance > 0.0f)) return false;
  const float length = std::min(maxDistance, kMaxRayLength);
  WorldState& s = *state_;
  if (s.aabbsDirty) {
    s.world.updateAabbs();
    s.aabbsDirty = false;
  }
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + dir * length);
  RayFilter cb(from, to, layerMask, includeTriggers, ignore);
  s.world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hit) return false;
  hit.point = fromBt(cb.m_hitPointWorld);
  hit.normal = fromBt(cb.m_hitNormalWorld).normalized();
  hit.distance = cb.m_closestHitFraction * length;
  refineHit(cb.hitShape, cb.hitPose, origin, dir, length, hit);
  hit.collider = cb.hit;
  hit.node = &cb.hit->node();
  hit.rigidbody = bodyOf(cb.hit);
  return true;
}

}  // namespace engine

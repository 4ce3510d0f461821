// Ray casts: Bullet's closest-hit query filtered by layer, trigger and body, with exact hits
// on boxes and balls whether or not Bullet finds them.
#include <algorithm>
#include <cmath>

#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BroadphaseRayWalk.h"
#include "engine/physics/internal/WorldState.h"

namespace engine {

using namespace physics_detail;

namespace {
// Bullet's ray test at convex shapes loses the surface of a wide box or ball (it misses near a
// 20 km runway's top more often than not), so boxes and balls are hit by the exact test alone,
// whether or not Bullet would have reported them. Distance along the unit `dir`, in the shape's
// frame; false for a miss or a ray that starts inside.
bool exactHit(const btCollisionShape* shape, const btTransform& pose, const Vector3& origin, const Vector3& dir,
              float length, float& t, Vector3& normal) {
  if (!shape) return false;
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
        if (o[i] < -h[i] || o[i] > h[i]) return false;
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
      if (tNear > tFar) return false;
    }
    if (axis < 0) return false;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    t = tNear;
    normal = fromBt(pose.getBasis() * n).normalized();
    return true;
  }
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const float r = static_cast<const btSphereShape*>(shape)->getRadius();
    const float b = o.dot(d);
    const float c = o.length2() - r * r;
    const float disc = b * b - c;
    if (c < 0.0f || disc < 0.0f) return false;
    const float tt = -b - std::sqrt(disc);
    if (tt < 0.0f || tt > length) return false;
    t = tt;
    normal = fromBt(pose.getBasis() * (o + d * tt)).normalized();
    return true;
  }
  return false;
}

bool isExactShape(const btCollisionShape* s) {
  return s && (s->getShapeType() == BOX_SHAPE_PROXYTYPE || s->getShapeType() == SPHERE_SHAPE_PROXYTYPE);
}

// A hit that Bullet did report on a box or ball, moved onto the exact surface.
void refineHit(const btCollisionShape* shape, const btTransform& pose, const Vector3& origin, const Vector3& dir,
               float length, RaycastHit& hit) {
  float t = 0.0f;
  Vector3 n;
  if (!exactHit(shape, pose, origin, dir, length, t, n)) return;
  hit.distance = t;
  hit.point = origin + dir * t;
  hit.normal = n;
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
    BodyState* bs = t->body ? t->body->state() : nullptr;
    if (!bs || bs->children.empty()) return false;
    // A body none of whose parts is on a layer the ray sees is passed over whole: a fleet's
    // ground probes would otherwise test every part of every aircraft they pass.
    return (mask & partLayers(*bs)) != 0;
  }
  static int partLayers(BodyState& bs) {
    const unsigned long long at = Node::layerChangeCount();
    if (bs.partLayersAt != at) {
      int bits = 0;
      for (const Collider* c : bs.children) bits |= LayerMask::bit(c->node().layer());
      bs.partLayers = bits;
      bs.partLayersAt = at;
    }
    return bs.partLayers;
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

// The broadphase walk of Bullet's own ray test, with boxes and balls (alone or as parts of a
// compound) answered by the exact test and every other shape by Bullet's.
struct ExactRay : btBroadphaseRayCallback {
  ExactRay(const Vector3& origin, const Vector3& dir, float length, RayFilter& cb)
      : origin(origin), dir(dir), length(length), cb(cb), from(toBt(origin)), to(toBt(origin + dir * length)) {
    const btVector3 d = toBt(dir);
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = d[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = d.dot(to - from);
  }
  Vector3 origin, dir;
  float length;
  RayFilter& cb;
  btVector3 from, to;

  void exact(const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& pose, int child) {
    float t = 0.0f;
    Vector3 n;
    if (!exactHit(shape, pose, origin, dir, length, t, n)) return;
    const float fraction = t / length;
    if (!(fraction < cb.m_closestHitFraction)) return;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    btCollisionWorld::LocalRayResult r(obj, child >= 0 ? &info : nullptr, toBt(n), fraction);
    cb.addSingleResult(r, true);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (cb.m_closestHitFraction == btScalar(0)) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb.needsCollision(obj->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& pose = obj->getWorldTransform();
    bool rest = true;  // parts left for Bullet
    if (isExactShape(shape)) {
      exact(obj, shape, pose, -1);
      rest = false;
    } else if (shape->isCompound()) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      rest = false;
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* part = compound->getChildShape(i);
        if (isExactShape(part)) exact(obj, part, pose * compound->getChildTransform(i), i);
        else rest = true;
      }
    }
    // Bullet sees the whole object again; a box part it reports is refined afterwards.
    if (rest) btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                              btTransform(btQuaternion::getIdentity(), to), obj, shape, pose, cb);
    return true;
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
  ExactRay walk(origin, dir, length, cb);
  walkRay(s.broadphase, from, walk);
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

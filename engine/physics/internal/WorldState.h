#pragma once
// Private to engine/physics: a world's Bullet objects, its members and its contact book-keeping,
// shared by the files that make up PhysicsWorld.
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletState.h"
#include "engine/physics/internal/StepBroadphase.h"
#include "engine/physics/internal/StepSolver.h"
#include "engine/physics/internal/StepWorld.h"
#include "engine/physics/internal/TriggerDispatcher.h"

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include "engine/scene/Node.h"

namespace engine {

class WheelCollider;

namespace physics_detail {


// Manifold points closer than this count as touching, m.
constexpr float kTouchDistance = 0.01f;
// Bullet works in floats: rays longer than this lose centimetres, so they are cut here, m.
constexpr float kMaxRayLength = 100000.0f;

inline ObjectTag* tagOf(const btCollisionObject* o) { return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr; }

inline bool isDynamic(const Rigidbody* rb) { return rb && !rb->isKinematic(); }

inline int objectLayer(const ObjectTag& t) {
  if (t.collider) return t.collider->node().layer();
  if (t.body) return t.body->node().layer();
  return 0;
}

inline Collider* colliderOf(const ObjectTag& t, int childIndex) {
  if (t.collider) return t.collider;
  if (!t.body || !t.body->state()) return nullptr;
  const auto& kids = t.body->state()->children;
  if (kids.empty()) return nullptr;
  if (childIndex < 0 || childIndex >= static_cast<int>(kids.size())) childIndex = 0;
  return kids[static_cast<std::size_t>(childIndex)];
}

inline Rigidbody* bodyOf(const Collider* c) { return c && c->state() ? c->state()->body : nullptr; }

inline btTransform poseOf(const Vector3& p, const Quaternion& q) { return btTransform(toBt(q), toBt(p)); }

inline Vector3 absScale(const Vector3& s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

// Broadphase pairs: never two parts of one body, never two static things, no solid contacts
// without a dynamic body, and the layer matrix.
class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectTag* t0 = tagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const ObjectTag* t1 = tagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!t0 || !t1) return false;
    if (t0->body && t0->body == t1->body) return false;
    if (!t0->body && !t1->body) return false;
    bool trigger = (t0->collider && t0->collider->isTrigger()) || (t1->collider && t1->collider->isTrigger());
    if (!trigger && !isDynamic(t0->body) && !isDynamic(t1->body)) return false;
    return !Physics::getIgnoreLayerCollision(objectLayer(*t0), objectLayer(*t1));
  }
};

struct RawPoint {
  Collider* a;
  Collider* b;
  Vector3 point;
  Vector3 normalToA;
  float separation;
};

struct PairRec {
  Collider* a = nullptr;
  Collider* b = nullptr;
  bool trigger = false;
  bool announced = false;  // its enter went out
  int first = 0;           // points in `raw`
  int count = 0;
  Vector3 relVelA;         // b's velocity minus a's, m/s
};

inline bool keyLess(const PairRec& x, const PairRec& y) {
  std::less<const Collider*> lt;
  if (x.a != y.a) return lt(x.a, y.a);
  return lt(x.b, y.b);
}

enum class Phase { Enter, Stay, Exit };

struct Event {
  Phase phase;
  PairRec pair;
};

template <class Fn>
void guardedCall(Component& c, const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::error(std::string(what) + " of " + c.classInfo().name + " on " + c.node().path() + " failed: " + e.what());
  } catch (...) {
    Log::error(std::string(what) + " of " + c.classInfo().name + " on " + c.node().path() + " failed");
  }
}

}  // namespace physics_detail

struct WorldState {
  // Before the dispatcher, which uses them until it goes.
  btGjkEpaPenetrationDepthSolver boxOnTriangleDepth;
  btConvexConvexAlgorithm::CreateFunc boxOnTriangle{&boxOnTriangleDepth};
  btDefaultCollisionConfiguration config;
  physics_detail::TriggerDispatcher dispatcher{&config};
  physics_detail::StepBroadphase broadphase;
  physics_detail::StepSolver solver;
  physics_detail::StepWorld world{&dispatcher, &broadphase, &solver, &config};
  physics_detail::PairFilter filter;

  // In joining order. A member leaving leaves a null in its slot, swept out at the next refresh
  // or step: closing a scene of N members would otherwise shift these lists N times.
  std::vector<Rigidbody*> bodies;
  std::vector<Collider*> colliders;
  std::size_t bodiesGone = 0;     // nulls in `bodies`
  std::size_t collidersGone = 0;  // nulls in `colliders`
  int refreshDepth = 0;           // a callback within a refresh may query, and so refresh again
  bool ridersStale = false;       // a rider left: the list is made again before the next push
  std::vector<WheelCollider*> wheels;
  // Colliders with their own object on a body's node or below: they follow it on every push.
  // The others with an object stand still; those whose node moved since the last push are
  // listed by fixedMoved (a collider may be listed more than once).
  std::vector<Collider*> riders;
  // Members to rebuild: only these are looked at, in the order they joined (a scene of N
  // aircraft started one by one would otherwise walk the world N times).
  std::vector<Collider*> dirtyColliders;
  std::vector<Rigidbody*> dirtyBodies;
  std::vector<Collider*> dirtyCollidersNow;  // the list being worked through
  std::vector<Rigidbody*> dirtyBodiesNow;
  unsigned long long serials = 0;
  std::vector<Collider*> fixedMoved;
  bool fixedFull = true;  // the next push looks at every collider
  unsigned long long layersAt = ~0ull;
  unsigned long long bodyLayersAt = ~0ull;  // Node::layerChangeCount() when body layers were last taken
  bool structureDirty = true;
  // Transform::watchedChangeCount() when poses were last pushed; a query needs no refresh while
  // it holds (every member's node is watched).
  unsigned long long refreshedAt = ~0ull;
  // Node::activityChangeCount() at the last refresh: nothing can have left the world while it holds.
  unsigned long long activityAt = ~0ull;
  // Node::activityChangeCount() at the last pose push: re-parenting since then makes it compare
  // poses instead of trusting the transform versions.
  unsigned long long pushedActivityAt = ~0ull;
  // Transform::watchedScaleChangeCount() at the last refresh: no shape to rebuild while it holds.
  unsigned long long scaledAt = ~0ull;
  bool aabbsDirty = true;
  bool adopted = false;
  long long steps = 0;
  unsigned long layerMatrixVersion = 0;
  Vector3 gravity{0.0f, -9.81f, 0.0f};

  std::vector<physics_detail::RawPoint> raw;
  std::vector<physics_detail::PairRec> cur;
  std::vector<physics_detail::PairRec> prev;  // the pairs touching after the last step
  std::vector<physics_detail::Event> events;
  Collision collision;        // reused for the step's deliveries
  std::map<std::string, PhysicsWorld::TriggerCount> triggerCounts;
  long long collisionEnters = 0;
};

namespace physics_detail {
/// Counts trigger crossings and collision starts for the report.
void countPair(WorldState& s, Phase phase, const PairRec& p);
/// Sends the exit of a pair that ends because `leaving` left the world.
void deliverExitNow(WorldState& s, const PairRec& p, Collider& leaving);
}  // namespace physics_detail

}  // namespace engine

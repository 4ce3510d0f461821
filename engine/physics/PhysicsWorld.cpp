#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "engine/physics/WheelCollider.h"
#include "engine/physics/internal/WorldState.h"

namespace engine {

using namespace physics_detail;

namespace {
void registrar() {
  Scene::setPhysicsFactory([](Scene& scene) { return std::make_unique<PhysicsWorld>(scene); });
}
[[maybe_unused]] const bool kRegistered = (registrar(), true);

// Marked for the next build, and listed once so that the build need not look at the rest.
void markDirty(WorldState& s, Collider& c) {
  ColliderState& cs = *c.state();
  cs.dirty = true;
  if (cs.listedDirty) return;
  cs.listedDirty = true;
  s.dirtyColliders.push_back(&c);
}
void markDirty(WorldState& s, Rigidbody& rb) {
  BodyState& bs = *rb.state();
  bs.dirty = true;
  if (bs.listedDirty) return;
  bs.listedDirty = true;
  s.dirtyBodies.push_back(&rb);
}
// The subtree is the body's scene's, so a collider of it with a state is in this world.
void markSubtreeDirty(WorldState& s, const Node& n) {
  for (const auto& comp : n.components())
    if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->state()) markDirty(s, *c);
  for (const auto& child : n.children()) markSubtreeDirty(s, *child);
}
// Closes the gaps left by members that went, keeping the order of the rest.
void sweep(WorldState& s) {
  if (s.refreshDepth > 0) return;
  if (s.collidersGone) {
    std::erase(s.colliders, nullptr);
    for (std::size_t i = 0; i < s.colliders.size(); ++i) s.colliders[i]->state()->slot = i;
    s.collidersGone = 0;
  }
  if (s.bodiesGone) {
    std::erase(s.bodies, nullptr);
    for (std::size_t i = 0; i < s.bodies.size(); ++i) s.bodies[i]->state()->slot = i;
    s.bodiesGone = 0;
  }
}
// A body's colliders in world order.
void attach(BodyState& bs, Collider& c) {
  const unsigned long long serial = c.state()->serial;
  auto at = std::find_if(bs.attached.rbegin(), bs.attached.rend(),
                         [&](const Collider* o) { return o->state()->serial < serial; });
  bs.attached.insert(at.base(), &c);
}
}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), state_(std::make_unique<WorldState>()) {
  WorldState& s = *state_;
  // One contact point per step against a big triangle tips a box landing flat and slides it
  // off; perturbed points give the whole face at once. Only boxes: a perturbed ball rolls.
  s.boxOnTriangle.m_numPerturbationIterations = 3;
  s.boxOnTriangle.m_minimumPointsPerturbationThreshold = 3;
  s.dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &s.boxOnTriangle);
  s.dispatcher.registerCollisionCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &s.boxOnTriangle);
  s.broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&s.filter);
  s.gravity = Physics::gravity();
  s.world.setGravity(toBt(s.gravity));
  s.layerMatrixVersion = Physics::layerMatrixVersion();
}

PhysicsWorld::~PhysicsWorld() {
  // The scene is going away; members that outlive it (nodes surviving a load) join the next
  // scene's world at its first step.
  WorldState& s = *state_;
  sweep(s);
  for (Rigidbody* rb : s.bodies) {
    BodyState& bs = *rb->state_;
    if (bs.body) {
      rb->velocity_ = fromBt(bs.body->getLinearVelocity());
      rb->angularVelocity_ = fromBt(bs.body->getAngularVelocity());
      s.world.removeRigidBody(bs.body.get());
    }
    rb->state_.reset();
    rb->world_ = nullptr;
    rb->node().transform().watch(-1);
  }
  for (Collider* c : s.colliders) {
    if (c->state_->object) s.world.removeCollisionObject(c->state_->object.get());
    setFixedWatch(*c, false);
    c->state_.reset();
    c->world_ = nullptr;
    c->node().transform().watch(-1);
  }
}

PhysicsWorld* PhysicsWorld::of(const Scene& scene) {
  // Asked for every ray: with the class final, a type compare gives dynamic_cast's answer
  // without its walk of the hierarchy.
  ScenePhysics* p = scene.physics();
  return p && typeid(*p) == typeid(PhysicsWorld) ? static_cast<PhysicsWorld*>(p) : nullptr;
}

int PhysicsWorld::bodyCount() const { return static_cast<int>(state_->bodies.size() - state_->bodiesGone); }
int PhysicsWorld::colliderCount() const {
  return static_cast<int>(state_->colliders.size() - state_->collidersGone);
}
long long PhysicsWorld::stepCount() const { return state_->steps; }
const std::map<std::string, PhysicsWorld::TriggerCount>& PhysicsWorld::triggerCounts() const {
  return state_->triggerCounts;
}
long long PhysicsWorld::collisionEnterCount() const { return state_->collisionEnters; }

// ---------------------------------------------------------------------------------------------
// Membership

void PhysicsWorld::addBody(Rigidbody& rb) {
  if (rb.world_ == this) return;
  if (rb.world_) rb.world_->removeBody(rb);
  WorldState& s = *state_;
  rb.world_ = this;
  rb.node().transform().watch(1);
  rb.state_ = std::make_unique<BodyState>();
  BodyState& bs = *rb.state_;
  bs.owner = &rb;
  bs.tag.body = &rb;
  bs.empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(rb.isKinematic_ ? 0.0f : rb.mass_, nullptr, bs.empty.get(),
                                                toBt(rb.inertiaTensor_));
  bs.body = std::make_unique<btRigidBody>(info);
  bs.body->setUserPointer(&bs.tag);
  bs.body->setLinearVelocity(toBt(rb.velocity_));
  bs.body->setAngularVelocity(toBt(rb.angularVelocity_));
  bs.serial = ++s.serials;
  bs.slot = s.bodies.size();
  s.bodies.push_back(&rb);
  // Colliders at or below the body may now belong to it.
  markSubtreeDirty(s, rb.node());
  markDirty(s, rb);
  s.structureDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  if (rb.world_ != this || !rb.state_) return;
  WorldState& s = *state_;
  BodyState& bs = *rb.state_;
  rb.velocity_ = fromBt(bs.body->getLinearVelocity());
  rb.angularVelocity_ = fromBt(bs.body->getAngularVelocity());
  if (bs.body->isInWorld()) s.world.removeRigidBody(bs.body.get());
  for (Collider* c : bs.attached) {
    markDirty(s, *c);
    c->state_->body = nullptr;
    c->state_->tag.body = nullptr;
    c->state_->childIndex = -1;
  }
  s.bodies[bs.slot] = nullptr;
  ++s.bodiesGone;
  if (bs.listedDirty) std::erase(s.dirtyBodies, &rb);
  rb.state_.reset();
  rb.world_ = nullptr;
  rb.node().transform().watch(-1);
  s.structureDirty = true;
  s.aabbsDirty = true;
}

void PhysicsWorld::addCollider(Collider& c) {
  if (c.world_ == this) return;
  if (c.world_) c.world_->removeCollider(c);
  WorldState& s = *state_;
  c.world_ = this;
  c.node().transform().watch(1);
  c.state_ = std::make_unique<ColliderState>();
  c.state_->owner = &c;
  c.state_->tag.collider = &c;
  c.state_->serial = ++s.serials;
  c.state_->slot = s.colliders.size();
  s.colliders.push_back(&c);
  markDirty(s, c);
  if (auto* w = dynamic_cast<WheelCollider*>(&c)) s.wheels.push_back(w);
  s.structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
  if (c.world_ != this || !c.state_) return;
  WorldState& s = *state_;
  ColliderState& cs = *c.state_;
  // Its exits go out now, while both sides can still be told who left.
  // Only a collider that is a side of a pair looks through the book.
  std::vector<PairRec> gone;
  if (cs.booked > 0) {
    std::erase_if(s.prev, [&](const PairRec& p) {
      if (p.a != &c && p.b != &c) return false;
      if (p.announced) gone.push_back(p);
      Collider* other = p.a == &c ? p.b : p.a;
      if (other != &c) --other->state_->booked;
      return true;
    });
    cs.booked = 0;
  }
  if (cs.object) s.world.removeCollisionObject(cs.object.get());
  setFixedWatch(c, false);
  if (cs.object && cs.body) s.ridersStale = true;
  std::erase(s.fixedMoved, &c);
  if (cs.body && cs.body->state_) {
    // The body's compound holds this shape until its rebuild; it goes shapeless until then.
    BodyState& bs = *cs.body->state_;
    markDirty(s, *cs.body);
    if (cs.childIndex >= 0) {
      bs.body->setCollisionShape(bs.empty.get());
      bs.children.clear();
      for (Collider* other : bs.attached) other->state_->childIndex = -1;
    }
    std::erase(bs.attached, &c);
  }
  s.colliders[cs.slot] = nullptr;
  ++s.collidersGone;
  if (cs.listedDirty) std::erase(s.dirtyColliders, &c);
  if (auto* w = dynamic_cast<WheelCollider*>(&c)) std::erase(s.wheels, w);
  c.state_.reset();
  c.world_ = nullptr;
  c.node().transform().watch(-1);
  s.structureDirty = true;
  s.aabbsDirty = true;
  for (const PairRec& p : gone) deliverExitNow(s, p, c);
}

void PhysicsWorld::setFixedWatch(Collider& c, bool on) {
  ColliderState& cs = *c.state_;
  if (cs.fixedWatch == on) return;
  cs.fixedWatch = on;
  c.node().transform().watchFixed(on ? 1 : -1);
}

void PhysicsWorld::fixedMoved(Node& node) {
  for (const auto& component : node.components())
    if (auto* c = dynamic_cast<Collider*>(component.get()); c && c->world_ == this && c->state_ && c->state_->fixedWatch)
      state_->fixedMoved.push_back(c);
}

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
  if (rb.world_ != this || !rb.state_) return;
  markDirty(*state_, rb);
  state_->structureDirty = true;
}

void PhysicsWorld::colliderChanged(Collider& c) {
  if (c.world_ != this || !c.state_) return;
  markDirty(*state_, c);
  if (c.state_->body && c.state_->body->state_) markDirty(*state_, *c.state_->body);
  state_->structureDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Building shapes and bodies

namespace {

Rigidbody* findBody(const Collider& c, const PhysicsWorld* world) {
  for (const Node* n = &c.node(); n; n = n->parent())
    for (const auto& comp : n->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (rb && rb->state() && !rb->isDestroying() && rb->isActiveAndEnabled() && PhysicsWorld::of(rb->scene()) == world)
        return rb;
    }
  return nullptr;
}

// Bullet's floats turn a shape of astronomic size into infinities that spread through the
// body's mass, its pose and the broadphase, m.
constexpr float kMaxShapeExtent = 1.0e6f;

bool withinReach(float v) { return std::fabs(v) <= kMaxShapeExtent; }
bool withinReach(const Vector3& v) { return withinReach(v.x) && withinReach(v.y) && withinReach(v.z); }

void buildShapeUnchecked(Collider& c, ColliderState& cs);

// Builds the Bullet shape of a collider at its node's current scale; null for empty geometry
// and for geometry too large for the world.
void buildShape(Collider& c, ColliderState& cs) {
  buildShapeUnchecked(c, cs);
  if (!cs.shape) return;
  bool ok = withinReach(fromBt(cs.offset.getOrigin())) && std::isfinite(cs.volume);
  if (ok) {
    btVector3 lo, hi;
    cs.shape->getAabb(cs.offset, lo, hi);
    ok = withinReach(fromBt(lo)) && withinReach(fromBt(hi));
  }
  if (ok) return;
  Log::warning(c.classInfo().name + " on " + c.node().path() + ": reaches further than " +
               std::to_string(static_cast<int>(kMaxShapeExtent / 1000.0f)) + " km from its node; no shape");
  cs.shape.reset();
  cs.mesh.reset();
  cs.concave = false;
  cs.volume = 0.0f;
}

void buildShapeUnchecked(Collider& c, ColliderState& cs) {
  cs.shape.reset();
  cs.mesh.reset();
  cs.heightData.clear();
  cs.vertexData.clear();
  cs.indexData.clear();
  cs.concave = false;
  cs.volume = 0.0f;
  cs.offset.setIdentity();
  const Vector3 scale = c.node().transform().lossyScale();
  cs.lastScale = scale;
  const Vector3 s = absScale(scale);
  const ShapeDesc d = c.shapeDesc();
  Vector3 offset = Vector3::Scale(d.center, scale);
  switch (d.kind) {
    case ShapeDesc::Kind::None:
      return;
    case ShapeDesc::Kind::Box: {
      Vector3 h = Vector3::Scale(d.halfExtents, s);
      float smallest = std::min(h.x, std::min(h.y, h.z));
      if (!(smallest > 0.0f)) return;
      auto box = std::make_unique<btBoxShape>(toBt(h));
      box->setMargin(std::min(0.04f, smallest * 0.25f));
      cs.volume = 8.0f * h.x * h.y * h.z;
      cs.shape = std::move(box);
      break;
    }
    case ShapeDesc::Kind::Sphere: {
      float r = d.radius * std::max(s.x, std::max(s.y, s.z));
      if (!(r > 0.0f)) return;
      cs.shape = std::make_unique<btSphereShape>(r);
      cs.volume = 4.0f / 3.0f * SIMD_PI * r * r * r;
      break;
    }
    case ShapeDesc::Kind::Capsule: {
      const int axis = std::clamp(d.axis, 0, 2);
      float along = s[axis];
      float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      float r = d.radius * across;
      float cyl = std::max(0.0f, d.height * along - 2.0f * r);
      if (!(r > 0.0f)) return;
      if (axis == 0) cs.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (axis == 1) cs.shape = std::make_unique<btCapsuleShape>(r, cyl);
      else cs.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      cs.volume = SIMD_PI * r * r * (cyl + 4.0f / 3.0f * r);
      break;
    }
    case ShapeDesc::Kind::HeightField: {
      if (!d.heights || d.samplesX < 2 || d.samplesZ < 2) return;
      cs.heightData = *d.heights;
      auto [lo, hi] = std::minmax_element(cs.heightData.begin(), cs.heightData.end());
      float minH = *lo, maxH = *hi;
      auto hf = std::make_unique<btHeightfieldTerrainShape>(d.samplesX, d.samplesZ, cs.heightData.data(), minH, maxH, 1, false);
      Vector3 cell{d.size.x / static_cast<float>(d.samplesX - 1) * s.x, d.size.y * s.y,
                   d.size.z / static_cast<float>(d.samplesZ - 1) * s.z};
      hf->setLocalScaling(toBt(cell));
      // Bullet centres the field on its height bounds; ours keeps height 0 at the node's origin.
      offset += Vector3::Scale(Vector3(0.0f, (minH + maxH) * 0.5f * d.size.y, 0.0f), scale);
      cs.shape = std::move(hf);
      cs.concave = true;
      break;
    }
    case ShapeDesc::Kind::Mesh: {
      if (!d.vertices || !d.triangles || d.triangles->size() < 3) return;
      cs.vertexData.reserve(d.vertices->size() * 3);
      for (const Vector3& v : *d.vertices) {
        Vector3 w = Vector3::Scale(v, scale);
        cs.vertexData.push_back(w.x);
        cs.vertexData.push_back(w.y);
        cs.vertexData.push_back(w.z);
      }
      cs.indexData = *d.triangles;
      cs.mesh = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(cs.indexData.size() / 3), cs.indexData.data(), static_cast<int>(3 * sizeof(int)),
          static_cast<int>(d.vertices->size()), cs.vertexData.data(), static_cast<int>(3 * sizeof(btScalar)));
      cs.shape = std::make_unique<btBvhTriangleMeshShape>(cs.mesh.get(), true);
      cs.concave = true;
      break;
    }
  }
  cs.offset.setOrigin(toBt(offset));
}

void setDiagonalFromTensor(const btMatrix3x3& m, Vector3& out) { out = {m[0][0], m[1][1], m[2][2]}; }

// Versions only grow, so the sum over a chain changes whenever a transform on it does: a pose
// push checks it instead of working out the node's pose in the world.
unsigned long long chainVersion(const Node& n, const Node* stop) {
  unsigned long long v = 0;
  for (const Node* p = &n; p && p != stop; p = p->parent()) v += p->transform().version() + 1;
  return v;
}

}  // namespace

void PhysicsWorld::refresh() {
  WorldState& s = *state_;
  // Taken first: a callback below that switches something off makes the next query look again.
  const unsigned long long activityBefore = Node::activityChangeCount();
  sweep(s);
  ++s.refreshDepth;
  // Destruction is deferred to the end of the frame; a collider being destroyed or switched off
  // leaves the world now. Nothing can have left while the activity count holds.
  if (s.activityAt != activityBefore) {
    for (std::size_t i = 0; i < s.colliders.size(); ++i) {
      Collider* c = s.colliders[i];
      if (c && (c->isDestroying() || !c->isActiveAndEnabled())) removeCollider(*c);
    }
    for (std::size_t i = 0; i < s.bodies.size(); ++i) {
      Rigidbody* rb = s.bodies[i];
      if (rb && (rb->isDestroying() || !rb->isActiveAndEnabled())) removeBody(*rb);
    }
  }
  // A change of scale rebuilds the shape.
  const unsigned long long scaledBefore = Transform::watchedScaleChangeCount();
  if (s.scaledAt != scaledBefore) {
    s.scaledAt = scaledBefore;
    for (Collider* c : s.colliders) {
      if (!c) continue;
      ColliderState& cs = *c->state_;
      if (!cs.dirty && !(c->node().transform().lossyScale() == cs.lastScale)) {
        colliderChanged(*c);
      }
    }
  }
  ensureBuilt();
  pushPoses();
  s.refreshedAt = Transform::watchedChangeCount();
  s.activityAt = activityBefore;
  --s.refreshDepth;
}

void PhysicsWorld::refreshForQuery() {
  WorldState& s = *state_;
  // Aircraft probe the ground every step; any walk over the world per ray made a scene of N of
  // them cost N². Layer changes matter only to contact pairs (rays read the node's layer), so the
  // step's full refresh handles them.
  if (!s.structureDirty && s.refreshedAt == Transform::watchedChangeCount() && s.activityAt == Node::activityChangeCount())
    return;
  refresh();
}

void PhysicsWorld::ensureBuilt() {
  WorldState& s = *state_;
  if (!s.structureDirty) return;
  s.structureDirty = false;
  s.aabbsDirty = true;
  // Only the marked members, in the order they joined, as a walk over the world would meet them.
  const auto joined = [](const auto* a, const auto* b) { return a->state()->serial < b->state()->serial; };
  s.dirtyCollidersNow.swap(s.dirtyColliders);
  std::sort(s.dirtyCollidersNow.begin(), s.dirtyCollidersNow.end(), joined);
  bool collidersBuilt = false;
  for (Collider* c : s.dirtyCollidersNow) {
    ColliderState& cs = *c->state_;
    cs.listedDirty = false;
    if (!cs.dirty) continue;
    cs.dirty = false;
    collidersBuilt = true;
    Rigidbody* rb = findBody(*c, this);
    if (rb != cs.body) {
      if (cs.body && cs.body->state_) {
        markDirty(s, *cs.body);
        std::erase(cs.body->state_->attached, c);
      }
      cs.body = rb;
      cs.tag.body = rb;
      if (rb) attach(*rb->state_, *c);
    }
    if (rb) markDirty(s, *rb);
    buildShape(*c, cs);
    if (cs.object) {
      s.world.removeCollisionObject(cs.object.get());
      cs.object.reset();
      setFixedWatch(*c, false);
    }
    cs.poseKnown = false;
    cs.childIndex = -1;
    if (cs.shape && (c->isTrigger() || !rb)) {
      cs.object = std::make_unique<btCollisionObject>();
      cs.object->setCollisionShape(cs.shape.get());
      int flags = rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
      if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      cs.object->setCollisionFlags(flags);
      cs.object->setUserPointer(&cs.tag);
      cs.object->setActivationState(DISABLE_DEACTIVATION);
      cs.object->setFriction(c->friction());
      cs.object->setRestitution(c->bounciness());
      const Transform& t = c->node().transform();
      cs.lastPos = t.position();
      cs.lastRot = t.rotation();
      cs.poseKnown = true;
      cs.object->setWorldTransform(poseOf(cs.lastPos, cs.lastRot) * cs.offset);
      s.world.addCollisionObject(cs.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
      setFixedWatch(*c, !rb);
    }
  }
  s.dirtyCollidersNow.clear();
  if (collidersBuilt || s.ridersStale) {
    s.ridersStale = false;
    s.riders.clear();
    for (Collider* c : s.colliders)
      if (c && c->state_->object && c->state_->body) s.riders.push_back(c);
  }
  s.fixedFull = true;  // new objects get their first push
  s.dirtyBodiesNow.swap(s.dirtyBodies);
  std::sort(s.dirtyBodiesNow.begin(), s.dirtyBodiesNow.end(), joined);
  for (Rigidbody* rb : s.dirtyBodiesNow) {
    rb->state_->listedDirty = false;
    if (rb->state_->dirty) rebuildBody(*rb);
  }
  s.dirtyBodiesNow.clear();
}

void PhysicsWorld::rebuildBody(Rigidbody& rb) {
  WorldState& s = *state_;
  BodyState& bs = *rb.state_;
  bs.dirty = false;
  btRigidBody& body = *bs.body;
  if (body.isInWorld()) s.world.removeRigidBody(&body);

  const Transform& bt = rb.node().transform();
  const Vector3 bodyPos = bt.position();
  const Quaternion bodyRot = bt.rotation();
  const btTransform bodyPose = poseOf(bodyPos, bodyRot);
  const btTransform toBody = bodyPose.inverse();

  // The solid colliders of this body, posed in the body's frame.
  bs.children.clear();
  float totalVolume = 0.0f;
  Vector3 weighted;
  float friction = 0.0f, bounce = 0.0f;
  for (Collider* c : bs.attached) {
    ColliderState& cs = *c->state_;
    if (c->isTrigger() || !cs.shape) continue;
    const Transform& ct = c->node().transform();
    cs.lastPos = ct.position();
    cs.lastRot = ct.rotation();
    cs.childPose = toBody * poseOf(cs.lastPos, cs.lastRot) * cs.offset;
    cs.childIndex = static_cast<int>(bs.children.size());
    bs.children.push_back(c);
    friction += c->friction();
    bounce += c->bounciness();
    if (!cs.concave) {
      totalVolume += cs.volume;
      weighted += fromBt(cs.childPose.getOrigin()) * cs.volume;
    }
  }
  bs.autoCom = totalVolume > 0.0f ? weighted / totalVolume : Vector3{};
  bs.com = rb.centerOfMassSet_ ? rb.centerOfMass_ : bs.autoCom;

  // Inertia per kg about the centre in use, along the body's axes (products of inertia dropped).
  if (totalVolume > 0.0f) {
    btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
    const btVector3 com = toBt(bs.com);
    for (Collider* c : bs.children) {
      ColliderState& cs = *c->state_;
      if (cs.concave) continue;
      const float share = cs.volume / totalVolume;
      btVector3 j;
      cs.shape->calculateLocalInertia(share, j);
      const btMatrix3x3& r = cs.childPose.getBasis();
      btMatrix3x3 local(j.x(), 0, 0, 0, j.y(), 0, 0, 0, j.z());
      btMatrix3x3 rotated = r * local * r.transpose();
      const btVector3 d = cs.childPose.getOrigin() - com;
      const btScalar d2 = d.length2();
      btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), d2 - d.y() * d.y(),
                        -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) sum[i][k] += rotated[i][k] + share * shift[i][k];
    }
    setDiagonalFromTensor(sum, bs.autoInertiaPerKg);
  } else {
    bs.autoInertiaPerKg = {0.1f, 0.1f, 0.1f};  // a solid ball of 1 m across
  }
  bs.inertia = rb.inertiaTensorSet_ ? rb.inertiaTensor_ : bs.autoInertiaPerKg * rb.mass_;
  const float floor = 1e-6f;
  bs.inertia = {std::max(bs.inertia.x, floor), std::max(bs.inertia.y, floor), std::max(bs.inertia.z, floor)};

  // The compound, centred on the centre of mass.
  btCompoundShape* old = bs.compound.release();
  if (!bs.children.empty()) {
    bs.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bs.children.size()));
    btTransform shift;
    shift.setIdentity();
    shift.setOrigin(-toBt(bs.com));
    for (Collider* c : bs.children) bs.compound->addChildShape(shift * c->state_->childPose, c->state_->shape.get());
    body.setCollisionShape(bs.compound.get());
    body.setFriction(friction / static_cast<float>(bs.children.size()));
    body.setRestitution(bounce / static_cast<float>(bs.children.size()));
  } else {
    body.setCollisionShape(bs.empty.get());
  }
  delete old;

  applyMassProps(rb);
  body.setActivationState(DISABLE_DEACTIVATION);
  btTransform pose(toBt(bodyRot), toBt(bodyPos + bodyRot * bs.com));
  body.setWorldTransform(pose);
  bs.massPropsInForce = false;  // applied above for the old pose
  body.setInterpolationWorldTransform(pose);
  bs.lastPos = bodyPos;
  bs.lastRot = bodyRot;
  bs.poseKnown = true;
  bs.partsAt = ~0ull;  // the next push looks at every part
  bs.partLayersAt = ~0ull;
  s.bodyLayersAt = ~0ull;  // its layer is taken at the next push
  s.world.addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  applyGravityFlag(rb);
}

void PhysicsWorld::applyMassProps(Rigidbody& rb) {
  BodyState& bs = *rb.state_;
  btRigidBody& body = *bs.body;
  int flags = body.getCollisionFlags();
  if (rb.isKinematic_) {
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(rb.mass_, toBt(bs.inertia));
  }
  body.updateInertiaTensor();
  bs.massPropsInForce = true;
}

void PhysicsWorld::applyGravityFlag(Rigidbody& rb) {
  btRigidBody& body = *rb.state_->body;
  rb.state_->massPropsInForce = false;  // Bullet's gravity force is now worked out another way
  if (rb.useGravity_) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(toBt(state_->gravity));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::setInertiaNow(Rigidbody& rb) {
  BodyState& bs = *rb.state_;
  if (bs.dirty) return;  // the rebuild applies it
  Vector3 inertia = rb.inertiaTensorSet_ ? rb.inertiaTensor_ : bs.autoInertiaPerKg * rb.mass_;
  const float floor = 1e-6f;
  inertia = {std::max(inertia.x, floor), std::max(inertia.y, floor), std::max(inertia.z, floor)};
  // The kit sets its tensor every step: the same bits on a body nothing moved or changed since
  // would be applied to the same effect.
  if (bs.massPropsInForce && inertia.sameBits(bs.inertia)) return;
  bs.inertia = inertia;
  applyMassProps(rb);
}

// ---------------------------------------------------------------------------------------------
// Poses

void PhysicsWorld::pushPoses() {
  WorldState& s = *state_;
  // Only what moved is posed again; a re-parenting since the last push makes every pose checked.
  const bool trustVersions = s.pushedActivityAt == Node::activityChangeCount();
  s.pushedActivityAt = Node::activityChangeCount();
  // No body's layer can differ from the one it was filtered with while no layer changed and no
  // body was built since the last push: their nodes are then not looked at for it.
  const bool bodyLayersKnown = s.bodyLayersAt == Node::layerChangeCount();
  s.bodyLayersAt = Node::layerChangeCount();
  for (Rigidbody* rb : s.bodies) {
    if (!rb) continue;
    BodyState& bs = *rb->state_;
    if (!bodyLayersKnown && bs.layer != rb->node().layer()) {
      if (bs.layer >= 0 && bs.body->isInWorld()) {
        s.world.removeRigidBody(bs.body.get());
        s.world.addRigidBody(bs.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        applyGravityFlag(*rb);
      }
      bs.layer = rb->node().layer();
    }
    const unsigned long long version = chainVersion(rb->node(), nullptr);
    const bool bodyStill = trustVersions && bs.poseKnown && version == bs.chainVersion;
    bs.chainVersion = version;
    if (bodyStill && !bs.compound) continue;
    const Transform& t = rb->node().transform();
    const Vector3 p = bodyStill ? bs.lastPos : t.position();
    const Quaternion q = bodyStill ? bs.lastRot : t.rotation();
    if (!bs.poseKnown || !(p == bs.lastPos) || !(q == bs.lastRot)) {
      btTransform pose(toBt(q), toBt(p + q * bs.com));
      bs.body->setWorldTransform(pose);
      bs.massPropsInForce = false;  // the world inertia is still the old pose's
      // A kinematic body's move becomes its velocity in the step; a dynamic body is teleported.
      if (!rb->isKinematic_ || !bs.poseKnown) bs.body->setInterpolationWorldTransform(pose);
      bs.lastPos = p;
      bs.lastRot = q;
      bs.poseKnown = true;
      s.aabbsDirty = true;
    }
    // Solid colliders on child nodes follow those nodes. While nothing watched below the body
    // moved, they all keep their place in its frame: none of them is visited.
    if (!bs.compound) continue;
    const unsigned long long partsStamp = t.watchedChangeBelow();
    if (trustVersions && partsStamp == bs.partsAt) continue;
    bs.partsAt = partsStamp;
    bool moved = false;
    btTransform toBody;
    bool haveToBody = false;
    for (std::size_t i = 0; i < bs.children.size(); ++i) {
      Collider* c = bs.children[i];
      if (&c->node() == &rb->node()) continue;
      ColliderState& cs = *c->state_;
      const unsigned long long childVersion = chainVersion(c->node(), &rb->node());
      if (trustVersions && childVersion == cs.chainVersion) continue;  // same pose in the body's frame
      cs.chainVersion = childVersion;
      const Transform& ct = c->node().transform();
      const Vector3 cp = ct.position();
      const Quaternion cq = ct.rotation();
      if (cp == cs.lastPos && cq == cs.lastRot) continue;
      // The whole body moved with the node (already pushed): same relative pose.
      if (!haveToBody) {
        toBody = poseOf(p, q).inverse();
        haveToBody = true;
      }
      btTransform childPose = toBody * poseOf(cp, cq) * cs.offset;
      cs.lastPos = cp;
      cs.lastRot = cq;
      if ((childPose.getOrigin() - cs.childPose.getOrigin()).length2() < 1e-12f &&
          childPose.getRotation().dot(cs.childPose.getRotation()) > 1.0f - 1e-7f)
        continue;
      cs.childPose = childPose;
      btTransform shift;
      shift.setIdentity();
      shift.setOrigin(-toBt(bs.com));
      bs.compound->updateChildTransform(static_cast<int>(i), shift * childPose, false);
      moved = true;
    }
    if (moved) {
      bs.compound->recalculateLocalAabb();
      s.aabbsDirty = true;
    }
  }
  // Static objects are looked at only when they moved: the others with their own object ride
  // on a body and follow it on every push. A layer change, a re-parenting or new objects make
  // every one looked at.
  const bool listed = trustVersions && !s.fixedFull && s.layersAt == Node::layerChangeCount();
  s.layersAt = Node::layerChangeCount();
  s.fixedFull = false;
  const auto pushOwn = [&](Collider* c) {
    ColliderState& cs = *c->state_;
    if (!cs.object) return;
    if (cs.layer != c->node().layer()) {
      // A new layer: the broadphase sorts this object's pairs again.
      if (cs.layer >= 0) {
        s.world.removeCollisionObject(cs.object.get());
        s.world.addCollisionObject(cs.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
      }
      cs.layer = c->node().layer();
    }
    const Transform& t = c->node().transform();
    const unsigned long long moved = t.watchedMoveStamp();
    if (trustVersions && cs.poseKnown && moved == cs.chainVersion) return;
    cs.chainVersion = moved;
    const Vector3 p = t.position();
    const Quaternion q = t.rotation();
    if (cs.poseKnown && p == cs.lastPos && q == cs.lastRot) return;
    cs.object->setWorldTransform(poseOf(p, q) * cs.offset);
    s.world.moved(cs.object.get());
    cs.lastPos = p;
    cs.lastRot = q;
    cs.poseKnown = true;
    s.aabbsDirty = true;
  };
  if (listed) {
    for (Collider* c : s.riders) pushOwn(c);
    for (Collider* c : s.fixedMoved) pushOwn(c);
  } else {
    for (Collider* c : s.colliders)
      if (c) pushOwn(c);
  }
  s.fixedMoved.clear();
}

void PhysicsWorld::pullPoses() {
  WorldState& s = *state_;
  for (Rigidbody* rb : s.bodies) {
    if (!rb || rb->isKinematic_) continue;
    BodyState& bs = *rb->state_;
    const btTransform& pose = bs.body->getWorldTransform();
    const Quaternion q = fromBt(pose.getRotation()).normalized();
    const Vector3 p = fromBt(pose.getOrigin()) - q * bs.com;
    if (!p.isFinite() || !q.isFinite() || !fromBt(bs.body->getLinearVelocity()).isFinite() ||
        !fromBt(bs.body->getAngularVelocity()).isFinite()) {
      if (nonFiniteBody_.empty()) nonFiniteBody_ = rb->node().path();
      continue;
    }
    Transform& t = rb->node().transform();
    t.setPositionAndRotation(p, q);
    bs.lastPos = t.position();
    bs.lastRot = t.rotation();
    bs.chainVersion = chainVersion(rb->node(), nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::step(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0f) return;
  WorldState& s = *state_;
  if (!s.adopted) {
    s.adopted = true;
    for (Component* c : scene_.allComponents()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && !rb->world_) addBody(*rb);
      else if (auto* col = dynamic_cast<Collider*>(c); col && !col->world_) addCollider(*col);
    }
  }
  sweep(s);
  if (!(Physics::gravity() == s.gravity)) {
    s.gravity = Physics::gravity();
    s.world.setGravity(toBt(s.gravity));
    for (Rigidbody* rb : s.bodies)
      if (rb) applyGravityFlag(*rb);
  }
  refresh();
  if (s.layerMatrixVersion != Physics::layerMatrixVersion()) refilterPairs();
  stepWheels(seconds);

  for (Rigidbody* rb : s.bodies) {
    if (!rb) continue;
    BodyState& bs = *rb->state_;
    btRigidBody& body = *bs.body;
    if (rb->isKinematic_) {
      rb->force_ = rb->torque_ = rb->impulse_ = rb->angularImpulse_ = Vector3{};
      bs.preStepVelocity = fromBt(body.getLinearVelocity());
      continue;
    }
    // Drag as v / (1 + drag·dt) per step, in Bullet's damping form (1 − d)^dt; worked out again
    // only when the drags or the step length change (two powers a body a step otherwise).
    auto damping = [seconds](float drag) {
      if (drag <= 0.0f) return 0.0f;
      return 1.0f - std::pow(1.0f / (1.0f + drag * seconds), 1.0f / seconds);
    };
    if (!(bs.dampedFor[0] == rb->drag_ && bs.dampedFor[1] == rb->angularDrag_ && bs.dampedFor[2] == seconds)) {
      bs.damping[0] = damping(rb->drag_);
      bs.damping[1] = damping(rb->angularDrag_);
      bs.dampedFor[0] = rb->drag_;
      bs.dampedFor[1] = rb->angularDrag_;
      bs.dampedFor[2] = seconds;
    }
    body.setDamping(bs.damping[0], bs.damping[1]);
    btVector3 w = body.getAngularVelocity();
    const float maxW = rb->maxAngularVelocity_;
    if (w.length2() > maxW * maxW) body.setAngularVelocity(w * (maxW / w.length()));
    const Vector3 f = rb->force_ + rb->impulse_ / seconds;
    const Vector3 tq = rb->torque_ + rb->angularImpulse_ / seconds;
    if (!(f == Vector3{})) body.applyCentralForce(toBt(f));
    if (!(tq == Vector3{})) body.applyTorque(toBt(tq));
    rb->force_ = rb->torque_ = rb->impulse_ = rb->angularImpulse_ = Vector3{};
    bs.preStepVelocity = fromBt(body.getLinearVelocity());
  }

  s.world.stepSimulation(seconds, 0, seconds);
  ++s.steps;
  s.aabbsDirty = true;
  // The pull writes each body's node where Bullet left the body and notes that pose as pushed;
  // the parts keep their place in the body's frame. So a refresh right after it changes nothing
  // unless objects ride on a body (they follow it on the next push), and the first ray of the
  // next step needs none while nothing else moved since.
  const bool refreshedBeforePull = s.refreshedAt == Transform::watchedChangeCount() && s.riders.empty();
  pullPoses();
  if (refreshedBeforePull) s.refreshedAt = Transform::watchedChangeCount();
  collectContacts();
  deliverContacts();
}

void PhysicsWorld::refilterPairs() {
  // The broadphase keeps the pairs it has; joining again makes every pair pass the filter anew.
  WorldState& s = *state_;
  s.layerMatrixVersion = Physics::layerMatrixVersion();
  for (Rigidbody* rb : s.bodies) {
    if (!rb) continue;
    btRigidBody* body = rb->state_->body.get();
    if (!body->isInWorld()) continue;
    s.world.removeRigidBody(body);
    s.world.addRigidBody(body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    applyGravityFlag(*rb);
  }
  for (Collider* c : s.colliders)
    if (btCollisionObject* o = c ? c->state_->object.get() : nullptr) {
      s.world.removeCollisionObject(o);
      s.world.addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    }
  s.aabbsDirty = true;
}

void PhysicsWorld::stepWheels(float seconds) {
  WorldState& s = *state_;
  if (s.wheels.empty()) return;
  if (s.aabbsDirty) {
    s.world.updateAabbs();
    s.aabbsDirty = false;
  }
  for (WheelCollider* w : s.wheels) w->probeGround();
  // Suspension and grip limits share a body's mass among its wheels on the ground.
  for (WheelCollider* w : s.wheels) {
    Rigidbody* rb = bodyOf(w);
    int grounded = 0;
    for (WheelCollider* o : s.wheels)
      if (bodyOf(o) == rb && o->isGrounded()) ++grounded;
    w->simulate(seconds, grounded);
  }
}

}  // namespace engine

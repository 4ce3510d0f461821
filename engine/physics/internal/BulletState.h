#pragma once
// Private to engine/physics: the Bullet objects behind bodies, colliders and worlds. Nothing
// outside this folder includes it.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;

inline btVector3 toBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 fromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion fromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }

/// What a Bullet object stands for (its user pointer). A body's object has no collider: its
/// compound child index names the collider.
struct ObjectTag {
  Rigidbody* body = nullptr;
  Collider* collider = nullptr;
};

struct BodyState {
  Rigidbody* owner = nullptr;
  ObjectTag tag;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;  // a body with no collider still moves
  std::unique_ptr<btRigidBody> body;
  std::vector<Collider*> children;       // compound child index -> collider
  std::vector<Collider*> attached;       // colliders whose body this is, in world order
  unsigned long long serial = 0;         // order of joining the world
  std::size_t slot = 0;                  // in the world's list of bodies
  bool listedDirty = false;              // in the world's list of bodies to rebuild
  int partLayers = 0;                    // the children's layers as mask bits, as of partLayersAt
  unsigned long long partLayersAt = ~0ull;  // Node::layerChangeCount() then
  bool dirty = true;                     // children or mass properties to rebuild
  Vector3 com;                           // m, body frame, in use
  Vector3 inertia{0.1f, 0.1f, 0.1f};     // kg·m², in use
  // Bullet's mass, local and world inertia and gravity force are what applyMassProps would make
  // of them now: set by it, cleared by whatever moves the body outside Bullet's own step (which
  // keeps the world inertia up to date) or sets its gravity.
  bool massPropsInForce = false;
  Vector3 autoCom;                       // from the colliders
  Vector3 autoInertiaPerKg{0.1f, 0.1f, 0.1f};  // about the centre in use, per kg of mass
  Vector3 lastPos;                       // node pose as last written or read
  Quaternion lastRot;
  bool poseKnown = false;
  unsigned long long chainVersion = ~0ull;  // transform versions of the node and its ancestors, summed
  unsigned long long partsAt = ~0ull;    // the node's watchedChangeBelow() when its parts were last posed
  int layer = -1;                        // node layer the broadphase last filtered with
  Vector3 preStepVelocity;               // m/s, for the relative velocity of contacts
  float dampedFor[3] = {-1.0f, -1.0f, -1.0f};  // drag, angular drag and step length of `damping`
  float damping[2] = {};                 // Bullet's linear and angular damping for those
};

struct ColliderState {
  Collider* owner = nullptr;
  ObjectTag tag;
  Rigidbody* body = nullptr;             // attached body in the world, or null
  bool dirty = true;                     // shape to rebuild
  bool listedDirty = false;              // in the world's list of colliders to rebuild
  unsigned long long serial = 0;         // order of joining the world
  std::size_t slot = 0;                  // in the world's list of colliders
  int booked = 0;                        // pairs of the last step it is a side of
  bool concave = false;
  float volume = 0.0f;                   // m³, scaled
  std::unique_ptr<btCollisionShape> shape;
  btTransform offset = btTransform::getIdentity();  // node frame (no scale) -> shape frame
  // Geometry copies that Bullet reads in place.
  std::vector<float> heightData;
  std::vector<btScalar> vertexData;
  std::vector<int> indexData;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  // Own object: for static colliders and triggers.
  std::unique_ptr<btCollisionObject> object;
  bool fixedWatch = false;               // its object stands alone (no body): counted on the node
  Vector3 lastPos;                       // node pose and scale when last pushed
  Quaternion lastRot;
  Vector3 lastScale{1, 1, 1};
  bool poseKnown = false;
  // Transform versions summed from the node up to its body's node; own objects: the node's
  // watched move stamp.
  unsigned long long chainVersion = ~0ull;
  int layer = -1;
  int childIndex = -1;                   // in the body's compound
  btTransform childPose = btTransform::getIdentity();  // body frame -> shape frame
};

}  // namespace engine

#pragma once
// The physics world of one scene, over Bullet. Every new scene gets one. A step pushes moved
// nodes into the world, advances one fixed step, writes the bodies' poses back to their nodes and
// then delivers the contacts of the step.
#include <map>
#include <memory>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"

namespace engine {

class Collider;
class Rigidbody;
struct WorldState;

class PhysicsWorld final : public ScenePhysics {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world of a scene, or null.
  static PhysicsWorld* of(const Scene& scene);

  void step(float seconds) override;
  void fixedMoved(Node& node) override;
  bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
               int layerMask, bool includeTriggers);
  /// The same without bringing the world up to date first, skipping the colliders of `ignore`.
  bool castRay(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, int layerMask,
               bool includeTriggers, const Rigidbody* ignore);
  /// Rebuilds what changed and pushes node poses in; queries call it before they look.
  void refresh();
  /// The same for a query: skips the walk over every body when nothing moved, switched off or
  /// was marked for destruction since the last one.
  void refreshForQuery();

  Scene& scene() const { return scene_; }
  int bodyCount() const;
  int colliderCount() const;
  /// Steps taken.
  long long stepCount() const;
  struct TriggerCount {
    int enters = 0;
    int exits = 0;
  };
  /// Enters and exits seen by each trigger volume, by its node's path.
  const std::map<std::string, TriggerCount>& triggerCounts() const;
  /// Collision pairs begun.
  long long collisionEnterCount() const;
  /// Pairs lying well inside a trigger box keep the contact Bullet last found for them instead
  /// of having it worked out again; off, every pair is (tests compare the two).
  void setTriggerShortcut(bool on);
  /// Pairs the last step took the shortcut for.
  int triggerShortcutsLastStep() const;
  /// The path of the first body whose pose or velocity stopped being finite numbers (its node
  /// keeps its last finite pose), or empty. Tools stop a run on it rather than report success.
  const std::string& nonFiniteBody() const { return nonFiniteBody_; }

  // Membership, from the components' OnEnable and OnDisable.
  void addBody(Rigidbody& body);
  void removeBody(Rigidbody& body);
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  void bodyChanged(Rigidbody& body);
  void colliderChanged(Collider& collider);

  /// Builds what the membership and setters changed, without moving anything.
  void ensureBuilt();
  // For the components' setters.
  void applyMassProps(Rigidbody& body);
  void applyGravityFlag(Rigidbody& body);
  void setInertiaNow(Rigidbody& body);

  WorldState& state() { return *state_; }

 private:
  void rebuildBody(Rigidbody& body);
  /// Counts (or stops counting) a collider's own object as a fixed watcher on its node.
  void setFixedWatch(Collider& collider, bool on);
  void pushPoses();
  void pullPoses();
  std::string nonFiniteBody_;
  void collectContacts();
  void deliverContacts();
  void stepWheels(float seconds);
  void refilterPairs();
  /// False, after sending its exits, for a collider that left the world or is leaving.
  bool stillInContact(Collider& collider);

  Scene& scene_;
  std::unique_ptr<WorldState> state_;
};

}  // namespace engine

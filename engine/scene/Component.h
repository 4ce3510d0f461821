#pragma once
// A behaviour attached to a node. The engine calls the lifecycle operations while the node is
// active in the hierarchy and the component is enabled, in the frame order of the engine loop.
#include <string>
#include <string_view>

#include "engine/scene/ClassInfo.h"
#include "engine/scene/Object.h"
#include "engine/scene/Sequence.h"

namespace engine {

class Node;
class Transform;
class Scene;
class Collider;
struct Collision;

class Component : public Object {
  friend class Node;
  friend class Scene;

 public:
  Component() = default;
  ~Component() override = default;

  virtual const ClassInfo& classInfo() const = 0;

  Node& node() const { return *node_; }
  Transform& transform() const;
  Scene& scene() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  /// Enabled, on a node active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;
  bool isDestroying() const { return destroyRequested_; }
  bool started() const { return started_; }

  // Lifecycle, in the engine's frame order.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Contacts, delivered after each physics step.
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionStay(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}

  // Deferred work.
  /// Calls this component's operation `method` once, after `seconds` of game time.
  void invoke(std::string_view method, float seconds);
  void invokeRepeating(std::string_view method, float seconds, float repeatSeconds);
  void cancelInvoke(std::string_view method);
  void cancelInvoke();
  bool isInvoking(std::string_view method) const;
  /// Runs a step sequence owned by this component; it ends when the component is destroyed.
  void startSequence(Sequence sequence);
  void stopAllSequences();

  /// Whether its class has its own code for a frame phase or contact callback (ClassInfo::Phase).
  bool handles(unsigned phase) const { return (phases_ & phase) != 0; }

  /// Calls the operation `method` of this component if its class has one.
  bool call(std::string_view method, const MessageArg& arg = {});

  template <class T>
  T* getComponent() const;

 private:
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledState_ = false;  // OnEnable delivered and OnDisable not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyRequested_ = false;
  // The node's activeInHierarchy as of Node::activityChangeCount() == activeAt_: every frame phase
  // asks each component, and walking the parents each time was a good part of a big scene's frame.
  // The check is inline (end of Node.h); the walk is not.
  bool refreshActive() const;
  mutable bool activeCached_ = false;
  mutable unsigned long long activeAt_ = ~0ull;
  unsigned phases_ = ~0u;  // ClassInfo::Phase bits: the frame phases and contact callbacks it has
};

}  // namespace engine

// Node completes Component (getComponent) and is wanted by every user of components.
#include "engine/scene/Node.h"

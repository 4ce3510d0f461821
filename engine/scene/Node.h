#pragma once
// A scene-graph node: name, tag, layer, active flag, transform, ordered children and components.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ClassInfo.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace engine {

class Component;
class Scene;

class Node : public Object {
  friend class Scene;
  friend class Transform;

 public:
  Node(Scene& scene, std::string name);
  ~Node() override;

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  /// 0..31; other values are refused.
  void setLayer(int layer);

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  /// Activation reaches the whole subtree: OnEnable or OnDisable of every component below.
  void setActive(bool active);
  bool isDestroying() const { return destroyRequested_; }
  /// Bumped whenever a node or component may have been switched on or off, re-parented or marked
  /// for destruction: a cheap "did anything leave" check for world caches. Only ever compared for
  /// equality, so it needs no reset.
  static unsigned long long activityChangeCount() { return activityChanges_.load(std::memory_order_relaxed); }
  static void noteActivityChange() { activityChanges_.fetch_add(1, std::memory_order_relaxed); }
  /// Bumped whenever a node's layer changes; compared for equality like the activity count.
  static unsigned long long layerChangeCount() { return layerChanges_.load(std::memory_order_relaxed); }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  Node* parent() const { return parent_; }
  /// Keeps the world pose unless `worldPositionStays` is false.
  void setParent(Node* parent, bool worldPositionStays = true);
  std::size_t childCount() const { return children_.size(); }
  Node* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  int siblingIndex() const;
  Node& root();
  bool isDescendantOf(const Node& ancestor) const;
  /// A path of child names below this node, "a/b/c"; null if any step is missing.
  Node* findChild(std::string_view path) const;
  /// Depth-first search of the subtree (this node excluded) by name.
  Node* findDescendant(std::string_view name, bool includeInactive = true) const;
  /// "/Root/Child/Leaf"
  std::string path() const;

  // Components.
  template <class T>
  T* addComponent() {
    return static_cast<T*>(addComponent(T::staticClass()));
  }
  Component* addComponent(const ClassInfo& info);
  /// Null (and a log line) for an unknown class name.
  Component* addComponent(std::string_view className);
  template <class T>
  T* getComponent() const;
  Component* getComponent(std::string_view className) const;
  template <class T>
  void getComponents(std::vector<T*>& out) const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Calls `method` on every component of this node whose class has it; false if none did.
  bool sendMessage(std::string_view method, const MessageArg& arg = {});
  /// Marks this root node to survive scene loads (a child is lifted to the root first).
  void surviveLoads();
  bool survivesLoads() const { return surviveLoads_; }

 private:
  std::unique_ptr<Node> detach();
  void attach(std::unique_ptr<Node> child, int index = -1);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool destroyRequested_ = false;
  static inline std::atomic<unsigned long long> activityChanges_{0};
  static inline std::atomic<unsigned long long> layerChanges_{0};
  bool surviveLoads_ = false;
  Node* parent_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Node::getComponent() const {
  for (const auto& c : components_)
    if (!c->isDestroying())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
void Node::getComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (!c->isDestroying())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* Node::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (const auto& ch : children_) {
    if (!includeInactive && !ch->activeSelf()) continue;
    if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
void Node::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  getComponents<T>(out);
  for (const auto& ch : children_) {
    if (!includeInactive && !ch->activeSelf()) continue;
    ch->getComponentsInChildren<T>(out, includeInactive);
  }
}

template <class T>
T* Node::getComponentInParent() const {
  for (const Node* n = this; n; n = n->parent_)
    if (T* t = n->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* Component::getComponent() const {
  return node_->getComponent<T>();
}

inline bool Component::isActiveAndEnabled() const {
  if (!enabled_ || destroyRequested_ || !node_) return false;
  return activeAt_ == Node::activityChangeCount() ? activeCached_ : refreshActive();
}

}  // namespace engine

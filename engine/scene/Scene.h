#pragma once
// One loaded scene: its node tree, its components in creation order, and its physics world.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

/// The physics world of a scene; engine/physics provides it.
class ScenePhysics {
 public:
  virtual ~ScenePhysics() = default;
  /// One fixed step of `seconds`, then the contact callbacks of that step.
  virtual void step(float seconds) = 0;
  /// A node with a fixed watcher on it (Transform::watchFixed) moved, itself or with an ancestor.
  virtual void fixedMoved(Node& node) { (void)node; }
};

class Scene {
  friend class Node;
  friend class Component;
  friend class SceneManager;

 public:
  explicit Scene(std::string name, int buildIndex = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }

  Node* createNode(std::string name, Node* parent = nullptr);
  /// Takes effect at the end of the frame; the subtree gets OnDisable and OnDestroy then.
  void destroy(Node* node);
  void destroy(Component* component);
  /// Deep copy of a subtree with its components and their field values; references inside the
  /// subtree point at the copies.
  Node* instantiate(const Node& original, Node* parent = nullptr);

  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  /// Depth-first over the whole scene.
  Node* findNode(std::string_view name, bool includeInactive = false) const;
  Node* findWithTag(std::string_view tag) const;
  void findAllWithTag(std::string_view tag, std::vector<Node*>& out) const;
  /// "/Root/Child" or "Root/Child".
  Node* findByPath(std::string_view path) const;
  /// The first component of class T, enabled on an active node, in creation order. Remembered
  /// per class until a component comes or goes or any activity changes, so singletons looked
  /// up every frame cost a table look-up, not a walk over the scene.
  template <class T>
  T* findFirst() const;
  template <class T>
  void findAll(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<Component*>& allComponents() const { return components_; }
  /// Bumped whenever a component joins or leaves the scene, for caches of lookups.
  unsigned long long componentsVersion() const { return componentsVersion_; }
  void forEachNode(const std::function<void(Node&)>& fn) const;

  /// While building, components are created without Awake; endBuild wakes the whole scene.
  void beginBuild();
  void endBuild();
  bool building() const { return building_; }

  // Frame phases, called by the engine loop.
  void runStarts();
  void fixedUpdate();
  void stepPhysics(float seconds);
  void update();
  void lateUpdate();
  void onGUI();
  void flushDestroyed();

  ScenePhysics* physics() const { return physics_.get(); }
  void setPhysics(std::unique_ptr<ScenePhysics> physics) { physics_ = std::move(physics); }
  /// Made for every new scene by engine/physics, when linked in.
  static void setPhysicsFactory(std::function<std::unique_ptr<ScenePhysics>(Scene&)> factory);

 private:
  void registerComponent(Component& c);
  void activateComponent(Component& c);
  void deactivateComponent(Component& c);
  void activateSubtree(Node& n);
  void deactivateSubtree(Node& n);
  void markDestroy(Node& n);
  void destroyNow(Node& n);
  void destroyComponentNow(Component& c);
  void queueStart(Component& c);
  template <class Fn>
  void dispatch(unsigned phase, Fn fn);
  void listComponent(Component& c);
  template <class Pred>
  void unlistComponents(Pred gone);
  void adopt(std::unique_ptr<Node> root);
  std::unique_ptr<Node> release(Node& root);
  void destroyAll();
  void noteNodesChanged() { ++nodesVersion_; }

  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<Component*> components_;
  // components_ by frame phase, in the same order: only those with code for the phase.
  std::vector<Component*> phaseLists_[4];
  // The started ones of each phase list, in the same order, as of startedVersion_: a phase passes
  // over these alone. A big scene holds hundreds of components that never start (other levels,
  // closed panels); only runStarts starts one, never during a phase, and any start, listing or
  // unlisting bumps the version.
  std::vector<Component*> startedLists_[4];
  unsigned long long startedVersion_ = 0, startedListsAt_ = ~0ull;
  std::vector<Component*> scratch_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> startScratch_;
  /// The children being switched on or off, a stack shared by the nested calls, so that a node
  /// switched on and off again in play allocates nothing.
  std::vector<Node*> subtreeScratch_;
  std::vector<Node*> pendingNodeDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  bool building_ = false;
  bool componentsDirty_ = false;
  // Bumped when a node is made, renamed, moved in the tree or deleted. With the activity count it
  // keeps findNode's last answer: a thousand aircraft starting together ask for the same name.
  unsigned long long nodesVersion_ = 0;
  // A few answers, not one: a tool that asks for two names in turn each frame walked the whole
  // scene on every call.
  struct NodeFound {
    std::string name;
    bool includeInactive = false;
    unsigned long long at = ~0ull, activityAt = ~0ull;
    Node* node = nullptr;
  };
  mutable std::array<NodeFound, 4> nodesFound_;
  mutable std::size_t nextNodeFound_ = 0;
  // Bumped when components_ gains or loses a member; with the activity count it keeps
  // findFirst's answers.
  unsigned long long componentsVersion_ = 0;
  struct FirstFound {
    void* component = nullptr;  // the T* found, or none
    unsigned long long components = ~0ull, activity = ~0ull;
  };
  // Keyed by the type_info object, not a type_index: hashing a type_index hashes the type's
  // name, which was most of a look-up. (Two objects for one type would only make two memos.)
  mutable std::unordered_map<const std::type_info*, FirstFound> firstFound_;
  // findAll's members of each class, in creation order, until a component comes or goes: tools
  // that look for every ring or stick each frame walk those, not the whole scene.
  struct AllFound {
    std::vector<std::pair<Component*, void*>> members;  // the component and its T*
    unsigned long long components = ~0ull;
  };
  mutable std::unordered_map<const std::type_info*, AllFound> allFound_;
  std::unique_ptr<ScenePhysics> physics_;
};

template <class T>
T* Scene::findFirst() const {
  FirstFound& memo = firstFound_[&typeid(T)];
  const unsigned long long activity = Node::activityChangeCount();
  if (memo.components == componentsVersion_ && memo.activity == activity) return static_cast<T*>(memo.component);
  T* found = nullptr;
  for (Component* c : components_)
    if (c->isActiveAndEnabled())
      if (auto* t = dynamic_cast<T*>(c)) {
        found = t;
        break;
      }
  memo = {found, componentsVersion_, activity};
  return found;
}

template <class T>
void Scene::findAll(std::vector<T*>& out, bool includeInactive) const {
  AllFound& memo = allFound_[&typeid(T)];
  if (memo.components != componentsVersion_) {
    memo.members.clear();
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) memo.members.push_back({c, t});
    memo.components = componentsVersion_;
  }
  for (const auto& [c, t] : memo.members) {
    if (c->isDestroying()) continue;
    if (!includeInactive && !c->isActiveAndEnabled()) continue;
    out.push_back(static_cast<T*>(t));
  }
}

}  // namespace engine

/*
 * Keeps the node tree and its activation state consistent. Each node is owned by its parent's
 * child list or, without a parent, by the scene's root list, and detach and attach move that
 * ownership. Changes to the active flag or the parent compare the effective activity before and
 * after, and ask the scene to run callbacks only when it flipped. Names, tags and parents also
 * report to the scene, whose lookups reuse earlier results.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"

namespace engine {

Node::Node(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

Node::~Node() {
  // Components go first so that their destructors still see the node and its children.
  components_.clear();
  children_.clear();
}

void Node::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::warning("layer " + std::to_string(layer) + " refused for node " + path() + ": layers are 0..31");
    return;
  }
  if (layer != layer_) layerChanges_.fetch_add(1, std::memory_order_relaxed);
  layer_ = layer;
}

void Node::setName(std::string name) {
  name_ = std::move(name);
  scene_->noteNodesChanged();
}

void Node::setTag(std::string tag) {
  tag_ = std::move(tag);
  scene_->noteNodesChanged();
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

void Node::setActive(bool active) {
  if (active_ == active) return;
  noteActivityChange();
  if (active) transform_.markPlaced();  // a pooled node comes back somewhere else
  bool was = activeInHierarchy();
  active_ = active;
  bool now = activeInHierarchy();
  // During a build the scene activates everything at the end, and a node marked for destruction
  // gets its OnDisable when the scene flushes.
  if (scene_->building() || destroyRequested_) return;
  // Under an inactive parent both values are false, so switching this node on or off calls nothing
  // yet.
  if (!was && now)
    scene_->activateSubtree(*this);
  else if (was && !now)
    scene_->deactivateSubtree(*this);
}

// Moves ownership out to the caller, who must attach the node elsewhere or let it die. The node
// must be in its owner's list for the search to find it.
std::unique_ptr<Node> Node::detach() {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
  std::unique_ptr<Node> self = std::move(*it);
  list.erase(it);
  parent_ = nullptr;
  return self;
}

void Node::attach(std::unique_ptr<Node> child, int index) {
  child->parent_ = this;
  if (index < 0 || index > static_cast<int>(children_.size()))
    children_.push_back(std::move(child));
  else
    children_.insert(children_.begin() + index, std::move(child));
}

void Node::setParent(Node* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // isDescendantOf starts at the parent, so the node itself needs its own test. Either case would
  // close a loop that walks up the parents could not leave.
  if (parent && (parent == this || parent->isDescendantOf(*this))) {
    Log::warning("cannot parent node " + path() + " under its own descendant");
    return;
  }
  // The world pose depends on the ancestors, so it is read before the node leaves them.
  Vector3 pos = transform_.position();
  Quaternion rot = transform_.rotation();
  Vector3 scale = transform_.lossyScale();
  bool was = activeInHierarchy();
  // The watchers below move with the subtree.
  scene_->noteNodesChanged();
  // Both counts are taken off the old parent and added to the new one: with 3 watched below, the
  // old parent gets -3 and the new one 3.
  const int watched = transform_.watchedBelow_;
  const int fixed = transform_.fixedBelow_;
  if (watched && parent_) parent_->transform_.watch(-watched);
  if (fixed && parent_) parent_->transform_.moveFixedBelow(-fixed);
  std::unique_ptr<Node> self = detach();
  if (parent)
    parent->attach(std::move(self));
  else
    scene_->roots_.push_back(std::move(self));
  if (watched && parent) parent->transform_.watch(watched);
  if (fixed && parent) parent->transform_.moveFixedBelow(fixed);
  if (worldPositionStays) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
    Vector3 ps = parent ? parent->transform_.lossyScale() : Vector3::one();
    // World scale 6 under a parent scale of 2 gives local 3. A zero parent axis keeps the world
    // value instead of dividing by zero.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
    transform_.setLocalScale({safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)});
  }
  transform_.touch();
  transform_.touchScale();
  transform_.markPlaced();
  noteActivityChange();
  bool now = activeInHierarchy();
  if (scene_->building() || destroyRequested_) return;
  if (!was && now)
    scene_->activateSubtree(*this);
  else if (was && !now)
    scene_->deactivateSubtree(*this);
}

int Node::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

Node& Node::root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return *n;
}

bool Node::isDescendantOf(const Node& ancestor) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == &ancestor) return true;
  return false;
}

Node* Node::findChild(std::string_view path) const {
  const Node* n = this;
  // An empty path gives this node, and empty steps are skipped, so "a//b" reads as "a/b". The
  // first live child with a matching name is taken; a later sibling of the same name is not tried.
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (head.empty()) continue;
    const Node* next = nullptr;
    for (const auto& c : n->children_)
      if (c->name_ == head && !c->destroyRequested_) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    n = next;
  }
  return const_cast<Node*>(n);
}

Node* Node::findDescendant(std::string_view name, bool includeInactive) const {
  for (const auto& c : children_) {
    if (c->destroyRequested_) continue;
    // An inactive child hides its whole subtree here, even descendants whose own flag is on.
    if (!includeInactive && !c->active_) continue;
    if (c->name_ == name) return c.get();
    if (Node* f = c->findDescendant(name, includeInactive)) return f;
  }
  return nullptr;
}

std::string Node::path() const {
  std::string p = parent_ ? parent_->path() : std::string{};
  return p + "/" + name_;
}

Component* Node::addComponent(const ClassInfo& info) {
  if (!info.create) {
    Log::error("component class " + info.name + " cannot be created");
    return nullptr;
  }
  std::unique_ptr<Component> c = info.create();
  c->node_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  scene_->registerComponent(*raw);
  // While building or under an inactive node, Awake waits until the subtree is activated.
  if (!scene_->building() && activeInHierarchy() && !destroyRequested_) scene_->activateComponent(*raw);
  return raw;
}

Component* Node::addComponent(std::string_view className) {
  const ClassInfo* info = ComponentRegistry::find(className);
  if (!info) {
    Log::error("unknown component class: " + std::string(className));
    return nullptr;
  }
  return addComponent(*info);
}

Component* Node::getComponent(std::string_view className) const {
  for (const auto& c : components_) {
    if (c->isDestroying()) continue;
    for (const ClassInfo* i = &c->classInfo(); i; i = i->base)
      if (i->name == className) return c.get();
  }
  return nullptr;
}

bool Node::sendMessage(std::string_view method, const MessageArg& arg) {
  bool handled = false;
  // By index with the size read again, as a handler may add components and move the vector's
  // storage.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->isDestroying()) continue;
    if (c->call(method, arg)) handled = true;
  }
  return handled;
}

void Node::surviveLoads() {
  if (parent_) setParent(nullptr);
  surviveLoads_ = true;
}

}  // namespace engine

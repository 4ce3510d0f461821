/*
 * Owns the node tree and takes its components through their life. Registration puts a component
 * into flat lists by phase; activation calls Awake and OnEnable and queues it; runStarts calls
 * Start, and from then on dispatch includes it in the frame's phases. Destroying only marks and
 * queues, and flushDestroyed later calls the last callbacks, clears the raw pointers from the
 * lists and frees the objects. Version counters tell the cached lists and lookups when they are
 * stale. Callbacks may change the tree while it is walked, so the walks use copies or indices.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <unordered_map>

#include "engine/log/Log.h"

namespace engine {
namespace {
std::function<std::unique_ptr<ScenePhysics>(Scene&)>& physicsFactory() {
  static std::function<std::unique_ptr<ScenePhysics>(Scene&)> f;
  return f;
}

// A component's failure is logged and the frame goes on, as a player would want.
template <class Fn>
void guarded(Component& c, const char* phase, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::error(std::string(phase) + " of " + c.classInfo().name + " on " + c.node().path() + " failed: " + e.what());
  } catch (...) {
    Log::error(std::string(phase) + " of " + c.classInfo().name + " on " + c.node().path() + " failed");
  }
}
}  // namespace

void Scene::setPhysicsFactory(std::function<std::unique_ptr<ScenePhysics>(Scene&)> factory) {
  physicsFactory() = std::move(factory);
}

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {
  // A scene built before a factory is set has no physics, and stepPhysics then does nothing.
  if (physicsFactory()) physics_ = physicsFactory()(*this);
}

Scene::~Scene() { destroyAll(); }

void Scene::destroyAll() {
  noteNodesChanged();
  Node::noteActivityChange();
  // The callbacks below may add components and so change components_, so a copy is walked.
  scratch_ = components_;
  for (Component* c : scratch_)
    if (c->enabledState_) {
      c->enabledState_ = false;
      guarded(*c, "OnDisable", [&] { c->OnDisable(); });
    }
  for (Component* c : scratch_) {
    c->destroyRequested_ = true;
    if (c->awoken_) guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
  }
  // The lists of raw pointers are emptied before roots_, which owns the nodes and through them the
  // components, lets them go.
  components_.clear();
  ++componentsVersion_;
  for (auto& list : phaseLists_) list.clear();
  ++startedVersion_;
  pendingStart_.clear();
  pendingNodeDestroy_.clear();
  pendingComponentDestroy_.clear();
  roots_.clear();
}

Node* Scene::createNode(std::string name, Node* parent) {
  noteNodesChanged();
  auto node = std::make_unique<Node>(*this, std::move(name));
  Node* raw = node.get();
  if (parent)
    parent->attach(std::move(node));
  else
    roots_.push_back(std::move(node));
  return raw;
}

void Scene::registerComponent(Component& c) {
  const ClassInfo& info = c.classInfo();
  // The class's phase mask counts only if the info describes the object's exact type. A derived
  // class without its own info would report its base's mask, which may lack phases the derived
  // class overrides, so it is listed for all of them.
  c.phases_ = info.type && *info.type == typeid(c) ? info.phases : ClassInfo::kAllPhases;
  components_.push_back(&c);
  listComponent(c);
}

void Scene::listComponent(Component& c) {
  ++componentsVersion_;
  ++startedVersion_;
  // Bit i of the mask selects list i: a mask of binary 0101 puts the component into lists 0 and 2.
  for (unsigned i = 0; i < 4; ++i)
    if (c.phases_ & (1u << i)) phaseLists_[i].push_back(&c);
}

template <class Pred>
void Scene::unlistComponents(Pred gone) {
  ++componentsVersion_;
  ++startedVersion_;
  // remove_if keeps the order of those that stay, so the remaining components are still called in
  // the order they were listed.
  components_.erase(std::remove_if(components_.begin(), components_.end(), gone), components_.end());
  for (auto& list : phaseLists_) list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
}

void Scene::queueStart(Component& c) {
  // A component switched off and on again before its Start is still in the queue, and the flag
  // keeps it from being queued twice.
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStart_.push_back(&c);
}

void Scene::activateComponent(Component& c) {
  if (c.destroyRequested_) return;
  if (!c.awoken_) {
    // Set before the call, so a nested activation or a throwing Awake does not lead to a second
    // one. Awake does not depend on enabled_; only OnEnable does.
    c.awoken_ = true;
    guarded(c, "Awake", [&] { c.Awake(); });
  }
  // Tested after Awake, which may have disabled or destroyed the component or switched its node
  // off.
  if (c.enabled_ && !c.enabledState_ && !c.destroyRequested_ && c.node_->activeInHierarchy()) {
    c.enabledState_ = true;
    guarded(c, "OnEnable", [&] { c.OnEnable(); });
    if (!c.started_) queueStart(c);
  }
}

void Scene::deactivateComponent(Component& c) {
  // enabledState_ records that OnEnable was called, so OnDisable is called only to match an
  // earlier OnEnable.
  if (!c.enabledState_) return;
  c.enabledState_ = false;
  guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

void Scene::activateSubtree(Node& n) {
  if (!n.activeInHierarchy() || n.destroyRequested_) return;
  // Awake or OnEnable may add components to this node, so the size is read again each time. One
  // that addComponent has already activated is met again here, and its flags make the second call
  // do nothing.
  for (std::size_t i = 0; i < n.components_.size(); ++i) {
    activateComponent(*n.components_[i]);
    if (!n.activeInHierarchy()) return;  // a callback switched it off again
  }
  // The children as they were before any callback could move them; by index, as nested calls
  // push onto the same stack.
  const std::size_t from = subtreeScratch_.size();
  for (auto& ch : n.children_) subtreeScratch_.push_back(ch.get());
  const std::size_t to = subtreeScratch_.size();
  // Each level uses its own range of the shared stack: with three children here the range is 0 to
  // 3, a child with two pushes 3 to 5, then cuts back to 3, and this level goes on. A child that a
  // callback moved or switched off is skipped.
  for (std::size_t i = from; i < to; ++i) {
    Node* ch = subtreeScratch_[i];
    if (ch->parent_ == &n && ch->active_) activateSubtree(*ch);
  }
  subtreeScratch_.resize(from);
}

void Scene::deactivateSubtree(Node& n) {
  for (std::size_t i = 0; i < n.components_.size(); ++i) deactivateComponent(*n.components_[i]);
  const std::size_t from = subtreeScratch_.size();
  for (auto& ch : n.children_) subtreeScratch_.push_back(ch.get());
  const std::size_t to = subtreeScratch_.size();
  for (std::size_t i = from; i < to; ++i) {
    Node* ch = subtreeScratch_[i];
    // A child whose own flag is off was already inactive, so nothing below it needs a call.
    if (ch->parent_ == &n && ch->active_) deactivateSubtree(*ch);
  }
  subtreeScratch_.resize(from);
}

void Scene::beginBuild() { building_ = true; }

void Scene::endBuild() {
  // Cleared before activation, so that nodes and components made by the callbacks are activated at
  // once rather than left waiting for a build to end.
  building_ = false;
  // Callbacks may create or move roots, which would disturb a walk over roots_ itself.
  std::vector<Node*> rootsNow;
  for (auto& r : roots_) rootsNow.push_back(r.get());
  for (Node* r : rootsNow) activateSubtree(*r);
}

void Scene::markDestroy(Node& n) {
  n.destroyRequested_ = true;
  // enabledState_ is left as it is, so the flush can still tell which components are owed an
  // OnDisable.
  for (auto& c : n.components_) c->destroyRequested_ = true;
  for (auto& ch : n.children_) markDestroy(*ch);
}

void Scene::destroy(Node* node) {
  // Destroying a node marks its subtree too, so a later call for the same node or one below it
  // stops here.
  if (!node || node->destroyRequested_) return;
  if (&node->scene() != this) {
    node->scene().destroy(node);
    return;
  }
  pendingNodeDestroy_.push_back(node);
  markDestroy(*node);
  Node::noteActivityChange();
}

void Scene::destroy(Component* c) {
  if (!c || c->destroyRequested_) return;
  // The mark takes the component out of the phases at once, while its OnDisable and OnDestroy wait
  // for the flush.
  c->destroyRequested_ = true;
  pendingComponentDestroy_.push_back(c);
  Node::noteActivityChange();
}

void Scene::flushDestroyed() {
  // OnDestroy may destroy more; loop until nothing is pending.
  while (!pendingNodeDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    noteNodesChanged();
    std::vector<Ref<Component>> comps;
    for (Component* c : pendingComponentDestroy_) comps.emplace_back(c);
    // Emptied before any callback runs, so whatever the callbacks destroy goes into the next round
    // instead of changing the lists being walked.
    pendingComponentDestroy_.clear();
    std::vector<Ref<Node>> nodes;
    for (Node* n : pendingNodeDestroy_) nodes.emplace_back(n);
    pendingNodeDestroy_.clear();

    std::vector<Component*> doomed;
    for (auto& rc : comps)
      if (Component* c = rc.get()) {
        if (c->node_->destroyRequested_) continue;  // goes with its node below
        deactivateComponent(*c);
        if (c->awoken_) guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
        doomed.push_back(c);
      }
    std::vector<Node*> doomedNodes;
    for (auto& rn : nodes) {
      Node* n = rn.get();
      if (!n) continue;
      bool underDoomed = false;
      for (Node* p = n->parent_; p; p = p->parent_)
        if (p->destroyRequested_ && std::find(doomedNodes.begin(), doomedNodes.end(), p) != doomedNodes.end())
          underDoomed = true;
      if (underDoomed) continue;
      doomedNodes.push_back(n);
    }
    std::vector<Component*> subtree;
    for (Node* n : doomedNodes) {
      subtree.clear();
      std::function<void(Node&)> collect = [&](Node& x) {
        for (auto& c : x.components_) subtree.push_back(c.get());
        for (auto& ch : x.children_) collect(*ch);
      };
      collect(*n);
      // The subtree's OnDisable calls come before its OnDestroy calls, and its nodes still exist
      // during both.
      for (Component* c : subtree)
        if (c->enabledState_) {
          c->enabledState_ = false;
          guarded(*c, "OnDisable", [&] { c->OnDisable(); });
        }
      for (Component* c : subtree)
        if (c->awoken_) guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
      doomed.insert(doomed.end(), subtree.begin(), subtree.end());
    }
    if (!doomed.empty()) {
      // binary_search needs sorted input. Gathering everything first lets each list be cleaned in
      // one pass, however many components leave.
      std::sort(doomed.begin(), doomed.end());
      auto gone = [&](Component* c) { return std::binary_search(doomed.begin(), doomed.end(), c); };
      // The raw pointers have to leave the lists before the owners below free the components.
      unlistComponents(gone);
      pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone), pendingStart_.end());
    }
    for (auto& rc : comps)
      if (Component* c = rc.get()) {
        if (c->node_->destroyRequested_) continue;
        auto& list = c->node_->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
      }
    // detach takes the node out of its owner's list, and the reset frees it with its whole
    // subtree.
    for (Node* n : doomedNodes) n->detach().reset();
  }
}

template <class Fn>
void Scene::dispatch(unsigned phase, Fn fn) {
  // The lists of started components are rebuilt only after a component was listed, unlisted or
  // started; other frames reuse them.
  if (startedListsAt_ != startedVersion_) {
    for (unsigned i = 0; i < 4; ++i) {
      startedLists_[i].clear();
      for (Component* c : phaseLists_[i])
        if (c->started_) startedLists_[i].push_back(c);
    }
    startedListsAt_ = startedVersion_;
  }
  // The index has to agree with the bit order that listComponent uses to fill phaseLists_.
  const auto& list = startedLists_[phase == ClassInfo::kFixedUpdate ? 0 : phase == ClassInfo::kUpdate ? 1
                                   : phase == ClassInfo::kLateUpdate ? 2 : 3];
  // Callbacks may add components, so a copy is walked. All phases share this one buffer, so a
  // callback must not run another phase.
  scratch_.assign(list.begin(), list.end());
  // Tested again just before each call, as an earlier callback in the same phase may have disabled
  // or destroyed this component. Its memory is still valid because freeing waits for the flush.
  for (Component* c : scratch_)
    if (c->started_ && c->isActiveAndEnabled()) fn(*c);
}

void Scene::runStarts() {
  // A Start may create components that need their own, so batches are taken until the queue stays
  // empty.
  while (!pendingStart_.empty()) {
    startScratch_.swap(pendingStart_);
    pendingStart_.clear();
    for (Component* c : startScratch_) {
      // A component that is inactive now leaves the queue without starting. With the flag cleared,
      // its next OnEnable can queue it again.
      c->startQueued_ = false;
      if (!c->started_ && c->isActiveAndEnabled()) {
        c->started_ = true;
        // Makes dispatch rebuild its lists, so the component takes part from the next phase on.
        ++startedVersion_;
        guarded(*c, "Start", [&] { c->Start(); });
      }
    }
    startScratch_.clear();
  }
}

void Scene::fixedUpdate() {
  dispatch(ClassInfo::kFixedUpdate, [](Component& c) { guarded(c, "FixedUpdate", [&] { c.FixedUpdate(); }); });
}

void Scene::stepPhysics(float seconds) {
  if (physics_) physics_->step(seconds);
}

void Scene::update() {
  dispatch(ClassInfo::kUpdate, [](Component& c) { guarded(c, "Update", [&] { c.Update(); }); });
}

void Scene::lateUpdate() {
  dispatch(ClassInfo::kLateUpdate, [](Component& c) { guarded(c, "LateUpdate", [&] { c.LateUpdate(); }); });
}

void Scene::onGUI() {
  dispatch(ClassInfo::kOnGUI, [](Component& c) { guarded(c, "OnGUI", [&] { c.OnGUI(); }); });
}

Node* Scene::findNode(std::string_view name, bool includeInactive) const {
  const unsigned long long activity = Node::activityChangeCount();
  // A stored answer counts only while neither the nodes nor any activity has changed since. A null
  // result is stored as well, so repeated searches for a missing name are cheap too.
  for (const NodeFound& f : nodesFound_)
    if (f.at == nodesVersion_ && f.activityAt == activity && f.includeInactive == includeInactive && f.name == name)
      return f.node;
  Node* found = nullptr;
  for (const auto& r : roots_) {
    if (r->destroyRequested_ || (!includeInactive && !r->active_)) continue;
    if (r->name_ == name) {
      found = r.get();
      break;
    }
    if ((found = r->findDescendant(name, includeInactive))) break;
  }
  NodeFound& f = nodesFound_[nextNodeFound_];
  // Slots are reused in turn, wrapping to 0 after the last, so the oldest answer is replaced.
  nextNodeFound_ = (nextNodeFound_ + 1) % nodesFound_.size();
  f.name = name;
  f.includeInactive = includeInactive;
  f.at = nodesVersion_;
  f.activityAt = activity;
  f.node = found;
  return found;
}

void Scene::forEachNode(const std::function<void(Node&)>& fn) const {
  std::function<void(Node&)> walk = [&](Node& n) {
    fn(n);
    for (auto& c : n.children_) walk(*c);
  };
  for (const auto& r : roots_) walk(*r);
}

Node* Scene::findWithTag(std::string_view tag) const {
  Node* found = nullptr;
  std::function<bool(Node&)> walk = [&](Node& n) {
    // An inactive or doomed node ends the walk for everything below it.
    if (!n.active_ || n.destroyRequested_) return false;
    if (n.tag_ == tag) {
      found = &n;
      return true;
    }
    for (auto& c : n.children_)
      if (walk(*c)) return true;
    return false;
  };
  for (const auto& r : roots_)
    if (walk(*r)) break;
  return found;
}

void Scene::findAllWithTag(std::string_view tag, std::vector<Node*>& out) const {
  const unsigned long long activity = Node::activityChangeCount();
  for (const TagFound& f : tagsFound_)
    if (f.at == nodesVersion_ && f.activityAt == activity && f.tag == tag) {
      // Results are added to whatever the caller's vector already holds.
      out.insert(out.end(), f.nodes.begin(), f.nodes.end());
      return;
    }
  TagFound& f = tagsFound_[nextTagFound_];
  nextTagFound_ = (nextTagFound_ + 1) % tagsFound_.size();
  // clear keeps the vector's storage, so a reused slot seldom has to allocate.
  f.nodes.clear();
  std::function<void(Node&)> walk = [&](Node& n) {
    if (!n.active_ || n.destroyRequested_) return;
    if (n.tag_ == tag) f.nodes.push_back(&n);
    for (auto& c : n.children_) walk(*c);
  };
  for (const auto& r : roots_) walk(*r);
  f.tag = tag;
  f.at = nodesVersion_;
  f.activityAt = activity;
  out.insert(out.end(), f.nodes.begin(), f.nodes.end());
}

Node* Scene::findByPath(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  std::size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const auto& r : roots_)
    if (r->name_ == head && !r->destroyRequested_) {
      if (slash == std::string_view::npos) return r.get();
      // If the rest of the path is missing, the next root of the same name is tried. For "/Root/"
      // the rest is empty and findChild returns the root itself.
      if (Node* n = r->findChild(path.substr(slash + 1))) return n;
    }
  return nullptr;
}

namespace {
void copyFields(const ClassInfo& info, const Component& src, Component& dst) {
  // Each class lists its own fields, so the base chain is walked to copy the inherited ones.
  for (const ClassInfo* c = &info; c; c = c->base)
    for (const FieldInfo& f : c->fields) f.value.copy(f.address(dst), f.addressOf(src));
}

void remapValue(const ValueInfo& v, void* addr, const std::unordered_map<const Node*, Node*>& nodes,
                const std::unordered_map<const Component*, Component*>& comps) {
  if (v.kind == FieldKind::NodeRef) {
    auto* r = static_cast<Ref<Node>*>(addr);
    // The pointer serves only as a map key, so the raw target will do. A target outside the copied
    // subtree is not in the map, and the reference keeps pointing at it.
    auto it = nodes.find(r->raw());
    if (it != nodes.end()) r->reset(it->second);
  } else if (v.kind == FieldKind::ComponentRef) {
    Component* c = v.componentGet(addr);
    auto it = comps.find(c);
    if (c && it != comps.end()) v.componentSet(addr, it->second);
  }
}
}  // namespace

Node* Scene::instantiate(const Node& original, Node* parent) {
  std::unordered_map<const Node*, Node*> nodes;
  std::unordered_map<const Component*, Component*> comps;
  std::vector<std::pair<const Component*, Component*>> pairs;
  std::function<Node*(const Node&, Node*)> copy = [&](const Node& src, Node* into) {
    bool isRoot = &src == &original;
    Node* n = createNode(src.name_, into);
    n->setTag(src.tag_);
    n->layer_ = src.layer_;
    // With the root off, addComponent activates nothing below it, so Awake does not run before the
    // fields are copied.
    n->active_ = isRoot ? false : src.active_;  // the root stays off until its copy is complete
    Node::noteActivityChange();
    n->transform_.setLocalPosition(src.transform_.localPosition());
    n->transform_.setLocalRotation(src.transform_.localRotation());
    n->transform_.setLocalScale(src.transform_.localScale());
    nodes[&src] = n;
    for (const auto& c : src.components_) {
      if (c->isDestroying()) continue;
      Component* cc = n->addComponent(c->classInfo());
      if (!cc) continue;
      cc->enabled_ = c->enabled_;
      comps[c.get()] = cc;
      pairs.emplace_back(c.get(), cc);
    }
    for (const auto& ch : src.children_)
      if (!ch->destroyRequested_) copy(*ch, n);
    return n;
  };
  Node* root = copy(original, parent);
  // Fields wait until the whole subtree has its copies, as a reference may point to a node or
  // component copied later than its holder.
  for (auto& [src, dst] : pairs) {
    copyFields(src->classInfo(), *src, *dst);
    for (const ClassInfo* ci = &dst->classInfo(); ci; ci = ci->base)
      for (const FieldInfo& f : ci->fields) {
        void* addr = f.address(*dst);
        if (f.kind() == FieldKind::Array) {
          // Only arrays of references need work; other elements were finished by the plain copy.
          if (f.element->kind != FieldKind::NodeRef && f.element->kind != FieldKind::ComponentRef) continue;
          for (std::size_t i = 0, n = f.arraySize(addr); i < n; ++i)
            remapValue(*f.element, f.arrayElement(addr, i), nodes, comps);
        } else {
          remapValue(f.value, addr, nodes, comps);
        }
      }
  }
  // Activates the finished copy if the original was on. For an inactive original the flag already
  // matches, and the copy stays off without an Awake.
  root->setActive(original.active_);
  return root;
}

// Hands the subtree over without OnDisable or OnDestroy, so its components keep their state. The
// nodes still refer to this scene until adopt is called on the new one.
std::unique_ptr<Node> Scene::release(Node& root) {
  noteNodesChanged();
  Node::noteActivityChange();
  std::vector<Component*> moved;
  std::function<void(Node&)> collect = [&](Node& x) {
    for (auto& c : x.components_) moved.push_back(c.get());
    for (auto& ch : x.children_) collect(*ch);
  };
  collect(root);
  std::sort(moved.begin(), moved.end());
  auto gone = [&](Component* c) { return std::binary_search(moved.begin(), moved.end(), c); };
  unlistComponents(gone);
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone), pendingStart_.end());
  return root.detach();
}

void Scene::adopt(std::unique_ptr<Node> root) {
  noteNodesChanged();
  Node::noteActivityChange();
  Node* r = root.get();
  roots_.push_back(std::move(root));
  std::function<void(Node&)> walk = [&](Node& x) {
    x.scene_ = this;
    for (auto& c : x.components_) {
      components_.push_back(c.get());
      listComponent(*c);
      // The flag may still be set from the old scene's queue, which release cleaned, and would
      // make queueStart refuse. A component enabled but not yet started is queued here instead.
      c->startQueued_ = false;
      if (!c->started_ && c->enabledState_) queueStart(*c);
    }
    for (auto& ch : x.children_) walk(*ch);
  };
  walk(*r);
}

}  // namespace engine

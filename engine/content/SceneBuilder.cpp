// Building prepared scenes into the engine's scene, on the main thread.
#include <string>

#include "engine/content/ContentFolder.h"
#include "engine/content/SceneFiles.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

std::string& lastErrorText() {
  // Written only when build meets a prepared error; a later success leaves the text in place until
  // resetStatics.
  static std::string e;
  return e;
}

struct Built {
  // Both lists follow the order of PreparedScene::nodes, so the node and component indexes of a
  // PreparedValue apply to them directly.
  std::vector<Node*> nodes;
  std::vector<std::vector<Component*>> components;
};

void assign(const ValueInfo& v, void* addr, const PreparedValue& p, const Built& b) {
  // `addr` must point at a value of the type that v.kind names, since the casts check nothing.
  switch (v.kind) {
    case FieldKind::Float: *static_cast<float*>(addr) = p.f; break;
    case FieldKind::Int: *static_cast<int*>(addr) = p.i; break;
    case FieldKind::Bool: *static_cast<bool*>(addr) = p.i != 0; break;
    case FieldKind::String: *static_cast<std::string*>(addr) = p.s; break;
    case FieldKind::Vector3: *static_cast<Vector3*>(addr) = p.v; break;
    case FieldKind::Color: *static_cast<Color*>(addr) = p.c; break;
    case FieldKind::Enum: v.enumSet(addr, p.i); break;
    case FieldKind::Asset: *static_cast<AssetRef*>(addr) = AssetRef{p.s}; break;
    case FieldKind::NodeRef:
      static_cast<Ref<Node>*>(addr)->reset(p.node >= 0 ? b.nodes[static_cast<std::size_t>(p.node)] : nullptr);
      break;
    case FieldKind::ComponentRef: {
      Component* c = p.node >= 0 && p.component >= 0
                         ? b.components[static_cast<std::size_t>(p.node)][static_cast<std::size_t>(p.component)]
                         : nullptr;
      v.componentSet(addr, c);  // the class was checked when the file was read
      break;
    }
    // Nothing to do: build() splits an array and passes its elements here one at a time.
    case FieldKind::Array: break;
  }
}

}  // namespace

bool SceneFiles::build(Scene& scene, const PreparedScene& prepared, Node* parent, std::vector<Node*>* roots,
                       std::string& error) {
  // Refused before the scene is touched, so a failed file leaves no nodes behind.
  if (!prepared.ok()) {
    error = prepared.error;
    lastErrorText() = error;
    return false;
  }
  // Outside a scene build each new root stays off until it is complete, so that no component
  // wakes before its fields and references are set.
  const bool building = scene.building();
  Built b;
  b.nodes.resize(prepared.nodes.size(), nullptr);
  b.components.resize(prepared.nodes.size());
  std::vector<std::pair<Node*, bool>> newRoots;
  // First pass: create nodes and components. Parents precede children in the list, so
  // b.nodes[p.parent] is already filled when a child needs it.
  for (std::size_t i = 0; i < prepared.nodes.size(); ++i) {
    const PreparedNode& p = prepared.nodes[i];
    Node* under = p.parent >= 0 ? b.nodes[static_cast<std::size_t>(p.parent)] : parent;
    Node* n = scene.createNode(p.name, under);
    b.nodes[i] = n;
    n->setTag(p.tag);
    n->setLayer(p.layer);
    if (p.parent < 0) {
      // Remembers the state the file asked for, because the next line may switch the root off for
      // now.
      newRoots.emplace_back(n, p.active);
      n->setActive(building ? p.active : false);
    } else {
      n->setActive(p.active);
    }
    n->transform().setLocalPosition(p.position);
    n->transform().setLocalEulerAngles(p.rotation);
    n->transform().setLocalScale(p.scale);
    for (const PreparedComponent& pc : p.components) {
      Component* c = n->addComponent(*pc.cls);
      // A null is stored too, so that later components keep their index and references still find
      // the right one.
      b.components[i].push_back(c);
      if (c) c->setEnabled(pc.enabled);
    }
  }
  // Second pass: set the fields. It waits until all nodes exist because a reference may point
  // forward, such as from node 0 to a component of node 5.
  for (std::size_t i = 0; i < prepared.nodes.size(); ++i) {
    const PreparedNode& p = prepared.nodes[i];
    for (std::size_t k = 0; k < p.components.size(); ++k) {
      Component* c = b.components[i][k];
      if (!c) continue;
      for (const PreparedField& f : p.components[k].fields) {
        void* addr = f.field->address(*c);
        if (f.field->kind() == FieldKind::Array) {
          // Sized once before any element is written, so the element addresses stay valid through
          // the loop.
          f.field->arrayResize(addr, f.elements.size());
          for (std::size_t e = 0; e < f.elements.size(); ++e)
            assign(*f.field->element, f.field->arrayElement(addr, e), f.elements[e], b);
        } else {
          assign(f.field->value, addr, f.value, b);
        }
      }
    }
  }
  // Runs after both passes, so a component that wakes here finds its own fields and those of its
  // neighbours set.
  if (!building)
    for (auto& [n, active] : newRoots) n->setActive(active);
  // Appended; entries already in the caller's list stay.
  if (roots)
    for (auto& [n, active] : newRoots) roots->push_back(n);
  return true;
}

Node* SceneFiles::instantiate(const std::filesystem::path& file, std::string& error, Node* parent, Scene* scene) {
  if (!scene) {
    Engine* e = Engine::find();
    if (!e) {
      error = "no running engine to place " + file.string() + " in";
      return nullptr;
    }
    scene = &e->scene();
  }
  std::filesystem::path root = ContentFolder::current();
  std::shared_ptr<const PreparedScene> prepared = read(file, Kind::Prefab, root);
  std::vector<Node*> roots;
  // build() copies a reading error into `error`, so a bad file needs no separate check here.
  if (!build(*scene, *prepared, parent, &roots, error)) return nullptr;
  // A prefab file has exactly one root, so the first is the only one.
  return roots.empty() ? nullptr : roots.front();
}

const std::string& SceneFiles::lastError() { return lastErrorText(); }

void SceneFiles::resetStatics() { lastErrorText().clear(); }

}  // namespace engine

// Saving scenes and subtrees in the file format that SceneReader reads, through the same field
// tables; only values that differ from a new component's defaults are written.
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "engine/content/LayerNames.h"
#include "engine/content/SceneFiles.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using nlohmann::json;

// Thrown from deep inside the recursion to abandon the whole save. node() and component() catch it
// only to put the node path or field name in front; save() and savePrefab() turn it into their
// error string.
struct Failure {
  std::string message;
};

json vec(const Vector3& v) {
  if (!v.isFinite()) throw Failure{"a transform holds a number that is not finite"};
  return json::array({v.x, v.y, v.z});
}

/// Euler angles read back from a rotation carry float noise; a ten-thousandth of a degree is
/// finer than anything placed by hand and keeps a saved file stable when saved again.
json angles(const Vector3& e) {
  // Rounds first, then wraps, because rounding can itself reach 360: 359.99997 becomes 360.0 and
  // is stored as 0. The last line turns a negative zero, such as the one -0.00001 rounds to, into
  // plain 0.
  auto tidy = [](float a) {
    double r = std::round(static_cast<double>(a) * 10000.0) / 10000.0;
    if (r >= 360.0) r -= 360.0;
    return r == 0.0 ? 0.0 : r;
  };
  return json::array({tidy(e.x), tidy(e.y), tidy(e.z)});
}

// Turns nodes into JSON for one save. node() recurses through the children and hands components to
// component(), which compares each field with a default instance and passes those that differ to
// value(). References go through pathOf(), which needs the same top nodes that the caller writes.
class Writer {
 public:
  /// `tops`: the nodes that paths starting with "/" begin from.
  explicit Writer(std::vector<const Node*> tops) : tops_(std::move(tops)) {}

  json node(const Node& n) {
    json j = json::object();
    j["name"] = n.name();
    if (n.tag() != "Untagged") j["tag"] = n.tag();
    if (n.layer() != 0) {
      // A layer without a name is stored as its number, so the "layer" key can hold either a
      // string or an integer.
      std::string name = LayerNames::nameOf(n.layer());
      j["layer"] = name.empty() ? json(n.layer()) : json(name);
    }
    if (!n.activeSelf()) j["active"] = false;
    json t = json::object();
    const Transform& tr = n.transform();
    // The try covers only this node's own vectors. A failure in a child already carries its own
    // path and must not be prefixed again by each ancestor.
    try {
      if (!(tr.localPosition() == Vector3::zero())) t["position"] = vec(tr.localPosition());
      if (!(tr.localScale() == Vector3::one())) t["scale"] = vec(tr.localScale());
    } catch (const Failure& e) {
      throw Failure{n.path() + ": " + e.message};
    }
    json e = angles(tr.localEulerAngles());
    if (e != json::array({0.0, 0.0, 0.0})) t["rotation"] = std::move(e);
    if (!t.empty()) j["transform"] = std::move(t);

    json comps = json::array();
    bool first = true;
    for (const auto& c : n.components()) {
      // Skipped before `first` is cleared, so a MeshRenderer behind a component that is being
      // destroyed still counts as leading.
      if (c->isDestroying()) continue;
      // A leading MeshRenderer is the node's visual; it is built first again on load.
      if (first && &c->classInfo() == &MeshRenderer::staticClass()) {
        json v = component(*c);
        // The "visual" key already implies the class. The comparison above is exact, so a class
        // derived from MeshRenderer goes into "components" and keeps its name.
        v.erase("class");
        j["visual"] = std::move(v);
      } else {
        comps.push_back(component(*c));
      }
      first = false;
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    json kids = json::array();
    for (const auto& ch : n.children())
      if (!ch->isDestroying()) kids.push_back(node(*ch));
    if (!kids.empty()) j["children"] = std::move(kids);
    return j;
  }

 private:
  // Creates one default instance per class on first use and keeps it for the rest of the save. The
  // reference stays valid as the map grows, since the map owns the instance through a pointer.
  const Component& defaults(const ClassInfo& info) {
    auto it = defaults_.find(&info);
    if (it == defaults_.end()) it = defaults_.emplace(&info, info.create()).first;
    return *it->second;
  }

  json component(const Component& c) {
    const ClassInfo& info = c.classInfo();
    json j = json::object();
    j["class"] = info.name;
    if (!c.enabled()) j["enabled"] = false;
    const Component& d = defaults(info);
    // Base class fields first, as the class table lists them.
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* ci = &info; ci; ci = ci->base) chain.insert(chain.begin(), ci);
    for (const ClassInfo* ci : chain)
      for (const FieldInfo& f : ci->fields) {
        const void* a = f.addressOf(c);
        // A field equal to its default leaves no trace in the file, so changing a default in a
        // component class also changes what files saved earlier mean.
        if (f.value.equal(a, f.addressOf(d))) continue;
        try {
          if (f.kind() == FieldKind::Array) {
            json arr = json::array();
            // arrayElement() takes a non-const pointer; the elements are only read here.
            void* m = const_cast<void*>(a);
            for (std::size_t i = 0, n = f.arraySize(a); i < n; ++i) arr.push_back(value(*f.element, f.arrayElement(m, i)));
            j[f.name] = std::move(arr);
          } else {
            j[f.name] = value(f.value, a);
          }
        } catch (const Failure& e) {
          throw Failure{c.node().path() + " " + info.name + "." + f.name + ": " + e.message};
        }
      }
    return j;
  }

  static float finite(float x) {
    if (!std::isfinite(x)) throw Failure{"a field holds a number that is not finite"};
    return x;
  }

  // `a` must point to an object of exactly the type that v.kind names, as the casts are unchecked.
  // Array fields are unrolled in component(), which calls this once for each element.
  json value(const ValueInfo& v, const void* a) {
    switch (v.kind) {
      case FieldKind::Float: return finite(*static_cast<const float*>(a));
      case FieldKind::Int: return *static_cast<const int*>(a);
      case FieldKind::Bool: return *static_cast<const bool*>(a);
      case FieldKind::String: return *static_cast<const std::string*>(a);
      case FieldKind::Vector3: {
        const Vector3& x = *static_cast<const Vector3*>(a);
        return json::array({finite(x.x), finite(x.y), finite(x.z)});
      }
      case FieldKind::Color: {
        const Color& c = *static_cast<const Color*>(a);
        return json::array({finite(c.r), finite(c.g), finite(c.b), finite(c.a)});
      }
      case FieldKind::Enum: {
        int x = v.enumGet(a);
        // If two names share a number, the first listed is written. An enumeration with no names
        // at all is stored as a plain integer.
        for (const auto& [name, value] : v.enumNames)
          if (value == x) return name;
        if (!v.enumNames.empty()) throw Failure{"an enumeration holds " + std::to_string(x) + ", which has no name"};
        return x;
      }
      case FieldKind::Asset: {
        const AssetRef& r = *static_cast<const AssetRef*>(a);
        return r.empty() ? json(nullptr) : json(r.name);
      }
      case FieldKind::NodeRef: {
        const Node* n = static_cast<const Ref<Node>*>(a)->get();
        return n ? json(pathOf(*n)) : json(nullptr);
      }
      case FieldKind::ComponentRef: {
        const Component* c = v.componentGet(a);
        if (!c || c->isDestroying()) return nullptr;
        // The first component of the written class on that node must be this one.
        const Node& n = c->node();
        for (const auto& other : n.components()) {
          if (other.get() == c) break;
          bool same = false;
          // Walks up the base classes, because an earlier component of a derived class also
          // matches the written class name and would be found instead.
          for (const ClassInfo* ci = &other->classInfo(); ci; ci = ci->base) same = same || ci == &c->classInfo();
          if (same && !other->isDestroying())
            throw Failure{"a reference to the second " + c->classInfo().name + " on " + n.path() +
                          " cannot be written as a path"};
        }
        return json{{"path", pathOf(n)}, {"class", c->classInfo().name}};
      }
      case FieldKind::Array: break;
    }
    return nullptr;
  }

  // Climbs from the target to the nearest top node, then joins the names downwards. With top node
  // Lamp and its child Bulb, the steps are [Lamp, Bulb] and the result is "/Lamp/Bulb". Reaching a
  // null parent means that no top node lies above the target.
  std::string pathOf(const Node& target) {
    std::vector<const Node*> steps;
    const Node* n = &target;
    for (; n; n = n->parent()) {
      steps.insert(steps.begin(), n);
      if (isTop(n)) break;
    }
    if (!n) throw Failure{"a reference to " + target.path() + ", which is outside what is saved"};
    // Paths take the first node of a name: an earlier namesake would be found instead.
    std::string path;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Node* s = steps[i];
      bool earlier = false;
      if (i == 0) {
        for (const Node* t : tops_) {
          if (t == s) break;
          earlier = earlier || t->name() == s->name();
        }
      } else {
        for (const auto& sib : steps[i - 1]->children()) {
          // Only earlier siblings matter. With two children named Arm, a reference to the first is
          // written and one to the second fails; without references, duplicate names save
          // normally.
          if (sib.get() == s) break;
          earlier = earlier || (!sib->isDestroying() && sib->name() == s->name());
        }
      }
      if (earlier)
        throw Failure{"a reference to " + target.path() + " cannot be written as a path: an earlier node is also named " +
                      s->name()};
      path += "/" + s->name();
    }
    return path;
  }

  // Compares addresses, not names, so a namesake of a top node does not end the climb.
  bool isTop(const Node* n) const {
    for (const Node* t : tops_)
      if (t == n) return true;
    return false;
  }

  std::vector<const Node*> tops_;
  std::map<const ClassInfo*, std::unique_ptr<Component>> defaults_;
};

}  // namespace

bool SceneFiles::save(const Scene& scene, json& out, std::string& error) {
  std::vector<const Node*> tops;
  // Roots being destroyed are not top nodes either, so a node reference into one fails as outside
  // what is saved.
  for (const auto& r : scene.roots())
    if (!r->isDestroying()) tops.push_back(r.get());
  try {
    Writer w(tops);
    json nodes = json::array();
    for (const Node* r : tops) nodes.push_back(w.node(*r));
    // Assigned only after every node has been written, so a Failure leaves `out` as it was.
    out = json{{"nodes", std::move(nodes)}};
    return true;
  } catch (const Failure& f) {
    error = "scene " + scene.name() + ": " + f.message;
    return false;
  }
}

bool SceneFiles::savePrefab(const Node& root, json& out, std::string& error) {
  try {
    // The root is the only top node, even if it has a parent in the scene. Paths therefore start
    // with its own name, and a reference to its sibling or parent fails.
    Writer w({&root});
    out = json{{"root", w.node(root)}};
    return true;
  } catch (const Failure& f) {
    error = root.path() + ": " + f.message;
    return false;
  }
}

// Writes beside the target and then renames, so an existing file stays whole until the new one is
// complete. For "a.json" the temporary file is "a.json.tmp", in the same directory, which keeps
// the rename within one file system.
bool SceneFiles::writeFile(const std::filesystem::path& file, const json& doc, std::string& error) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    // The inner block closes the stream before the rename; Windows can refuse to rename a file
    // that is still open.
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << doc.dump(2) << "\n";
    // Pushes buffered data out so that a full disk shows in the stream state tested next. That
    // test also catches a failed open.
    o.flush();
    if (!o) {
      error = "cannot write " + tmp.string();
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    error = "cannot replace " + file.string() + ": " + ec.message();
    // Reuses `ec`, so the message above has to be built first.
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace engine

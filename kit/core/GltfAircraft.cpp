#include "kit/core/GltfAircraft.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/content/ContentFolder.h"
#include "engine/content/SceneFiles.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelAsset.h"
#include "engine/render/ModelCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "kit/core/GAircraft.h"

namespace kit {
namespace {

using json = nlohmann::ordered_json;
using engine::Vector3;

constexpr float kUniform = 1e-4f;  // relative: scales closer than this count as equal

std::string numberText(double v) {
  char b[64];
  const auto r = std::to_chars(b, b + sizeof b, v);
  return std::string(b, r.ptr);
}

/// The node's name with the labels and parameters of its extras appended, sharing underscores as
/// a name written by hand does: "WingL" + {kit: "_surface_id:wingl_"} and "WingL" + {surface: true,
/// id: "wingl"} are both "WingL_surface_id:wingl_". "kit" comes first, in its own order; the other
/// properties follow by name, as glTF readers keep them.
bool kitName(const engine::ModelNode& n, std::string& name, json& components, std::string& why) {
  name = n.name;
  if (n.extras.empty()) return true;
  // Blender's custom properties, in their order: the order of a name's labels matters to the kit.
  const json extras = json::parse(n.extras, nullptr, false);
  if (extras.is_discarded()) {
    why = "its extras are not JSON";
    return false;
  }
  if (!extras.is_object()) return true;
  if (extras.contains("kit")) {
    const json& kit = extras["kit"];
    if (!kit.is_string()) {
      why = "extras \"kit\" must be a text of labels and parameters, as a node name writes them";
      return false;
    }
    std::string text = kit.get<std::string>();
    if (!name.empty() && name.back() == '_' && !text.empty() && text.front() == '_') text.erase(0, 1);
    name += text;
  }
  for (const auto& [key, value] : extras.items()) {
    if (key == "kit") continue;
    if (key == "components") {
      if (!value.is_array()) {
        why = "extras \"components\" must be a list of components, as an aircraft file writes them";
        return false;
      }
      components = value;
      continue;
    }
    std::string token;
    if (value.is_boolean()) {
      if (!value.get<bool>()) continue;
      token = key;
    } else if (value.is_string()) {
      token = key + ":" + value.get<std::string>();
    } else if (value.is_number()) {
      token = key + ":" + numberText(value.get<double>());
    } else {
      why = "extras \"" + key + "\" must be true (a label), a text or a number (a parameter)";
      return false;
    }
    if (token.find('_') != std::string::npos) {
      why = "extras \"" + key + "\": a label or parameter cannot hold \"_\"";
      return false;
    }
    if (name.empty() || name.back() != '_') name += '_';
    name += token + '_';
  }
  return true;
}

bool uniform(const Vector3& s) {
  const float m = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return std::fabs(s.x - s.y) <= kUniform * m && std::fabs(s.y - s.z) <= kUniform * m;
}

std::string vecText(const Vector3& v) {
  return GAircraft::floatText(v.x) + ", " + GAircraft::floatText(v.y) + ", " + GAircraft::floatText(v.z);
}

/// The box of the node's meshes in its own space; false when it has none.
bool meshBox(const engine::ModelAsset& m, const engine::ModelNode& n, Vector3& lo, Vector3& hi) {
  bool any = false;
  for (int p : n.parts)
    for (const engine::MeshVertex& v : m.parts[static_cast<std::size_t>(p)].mesh.vertices) {
      lo = any ? Vector3::Min(lo, v.position) : v.position;
      hi = any ? Vector3::Max(hi, v.position) : v.position;
      any = true;
    }
  return any;
}

json vec(const Vector3& v) { return json::array({v.x, v.y, v.z}); }

/// The rotation as the degrees a designer types: each angle in (-180, 180], to 0.0001 degrees.
/// A quaternion stored in a file reads back as 7.9999995 degrees where 8 was meant; rounded, the
/// part turns exactly as an aircraft file's 8 turns it.
json degrees(const engine::Quaternion& q) {
  const Vector3 e = q.eulerAngles();
  auto tidy = [](float a) {
    double d = std::round(static_cast<double>(a) * 1e4) / 1e4;
    if (d > 180.0) d -= 360.0;
    return d == 0.0 ? 0.0 : d;  // no -0
  };
  return json::array({tidy(e.x), tidy(e.y), tidy(e.z)});
}

}  // namespace

bool GltfAircraft::isGltf(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".gltf" || ext == ".glb";
}

engine::Node* GltfAircraft::instantiate(const std::filesystem::path& file, engine::Scene& scene, std::string& error) {
  std::shared_ptr<const engine::ModelAsset> model;
  if (!engine::ModelCache::loadFile(file, model, error)) return nullptr;
  return build(model, file.string(), scene, error);
}

engine::Node* GltfAircraft::build(const std::shared_ptr<const engine::ModelAsset>& model, const std::string& source,
                                  engine::Scene& scene, std::string& error) {
  const engine::ModelAsset& m = *model;
  if (m.roots.size() != 1) {
    error = source + ": " + std::to_string(m.roots.size()) +
            " top nodes; an aircraft is one node tree: parent every part to the aircraft's root node";
    return nullptr;
  }
  // Each model node's box size (the node's scale times its mesh's extent), in build order.
  struct Made {
    int index;
    Vector3 extent;  ///< the mesh's box, 1 on axes without a mesh
    bool mesh;
  };
  std::vector<Made> made;
  std::function<bool(int, const Vector3&, json&)> convert = [&](int index, const Vector3& parentExtent, json& out) {
    const engine::ModelNode& n = m.nodes[static_cast<std::size_t>(index)];
    const std::string where =
        source + ": node " + (n.name.empty() ? "#" + std::to_string(index) : "\"" + n.name + "\"");
    if (n.name.empty()) {
      error = where + " has no name: the kit reads what a part is from its node's name";
      return false;
    }
    if (n.name.find('/') != std::string::npos) {
      error = where + ": a name cannot hold \"/\", which separates the names of a node path";
      return false;
    }
    std::string name, why;
    json components = json::array();
    if (!kitName(n, name, components, why)) {
      error = where + ": " + why;
      return false;
    }
    Vector3 lo, hi;
    const bool mesh = meshBox(m, n, lo, hi);
    if (!mesh && GAircraft::hasLabel(name, "_surface_")) {
      error = where + " is a surface (_surface_) but has no mesh: a surface's size is its mesh's box";
      return false;
    }
    Vector3 extent{1.0f, 1.0f, 1.0f};
    if (mesh) {
      const Vector3 e = hi - lo;
      extent = {e.x > 0.0f ? e.x : 1.0f, e.y > 0.0f ? e.y : 1.0f, e.z > 0.0f ? e.z : 1.0f};
    }
    if (!n.children.empty() && (!uniform(n.scale) || (mesh && !uniform(extent)))) {
      const Vector3 s = mesh ? Vector3::Scale(n.scale, extent) : n.scale;
      error = where + " has child nodes and a non-uniform size (" + vecText(s) +
              "): the children would be sheared; apply the scale in Blender (Object, Apply, Scale) or give the "
              "mesh its own child node";
      return false;
    }
    // A child of a node that grew to its mesh's box keeps its place and size.
    const Vector3 position{n.position.x / parentExtent.x, n.position.y / parentExtent.y, n.position.z / parentExtent.z};
    const Vector3 scale = Vector3::Scale(n.scale, mesh ? extent : Vector3{1.0f, 1.0f, 1.0f});
    const Vector3 local{scale.x / parentExtent.x, scale.y / parentExtent.y, scale.z / parentExtent.z};
    // Euler angles, as an aircraft file gives them, so that both build the same way.
    out = json{{"name", name},
               {"transform", {{"position", vec(position)}, {"rotation", degrees(n.rotation)}, {"scale", vec(local)}}}};
    if (!components.empty()) out["components"] = components;
    const Vector3 own = mesh ? extent : Vector3{1.0f, 1.0f, 1.0f};
    made.push_back({index, own, mesh});
    std::set<std::string> names;
    json children = json::array();
    for (int c : n.children) {
      json child;
      if (!convert(c, own, child)) return false;
      const std::string childName = child["name"];
      if (!names.insert(childName).second) {
        error = where + " has two children named \"" + childName + "\": a node path must name one node";
        return false;
      }
      children.push_back(std::move(child));
    }
    if (!children.empty()) out["children"] = std::move(children);
    return true;
  };
  json root;
  if (!convert(m.roots.front(), {1.0f, 1.0f, 1.0f}, root)) return nullptr;

  const json doc = {{"root", root}};
  auto prepared = engine::SceneFiles::readText(doc.dump(), source, engine::SceneFiles::Kind::Prefab,
                                               engine::ContentFolder::current());
  if (!prepared->ok()) {
    error = prepared->error;
    return nullptr;
  }
  std::vector<engine::Node*> roots;
  if (!engine::SceneFiles::build(scene, *prepared, nullptr, &roots, error)) return nullptr;
  if (roots.size() != 1) {
    error = source + ": the model built no aircraft";
    return nullptr;
  }

  // The meshes, each on a child that undoes its box's scale.
  std::vector<engine::Node*> order;
  std::function<void(engine::Node&)> walk = [&](engine::Node& n) {
    order.push_back(&n);
    for (const auto& c : n.children()) walk(*c);
  };
  walk(*roots.front());
  for (std::size_t i = 0; i < made.size() && i < order.size(); ++i) {
    engine::Node& node = *order[i];
    if (!made[i].mesh) continue;
    engine::Node* visual = scene.createNode("mesh", &node);
    const Vector3 e = made[i].extent;
    visual->transform().setLocalScale({1.0f / e.x, 1.0f / e.y, 1.0f / e.z});
    auto* r = visual->addComponent<engine::MeshRenderer>();
    r->setModelAsset(model, made[i].index);
  }
  return roots.front();
}

}  // namespace kit

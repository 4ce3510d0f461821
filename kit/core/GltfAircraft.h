#pragma once
// An aircraft made in Blender: a glTF 2.0 file (.gltf or .glb) whose node names carry the kit's
// labels. Node transforms and mesh bounds give the part sizes (a part's box is its mesh's box
// times the node's scale, centred on the node), the meshes are what the window shows, and a
// node's extras (Blender's custom properties) may carry labels and parameters that a name has no
// room for (`"surface": true` for _surface_, `"id": "wingl"` for _id:wingl_) and the node's
// components as an aircraft file writes them (`"components": [...]`).
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Node;
class Scene;
struct ModelAsset;
}

namespace kit {

class GltfAircraft {
 public:
  /// Whether `file` names a glTF file (.gltf or .glb, any case).
  static bool isGltf(const std::filesystem::path& file);
  /// Builds the aircraft of `file` into `scene` (as a root); its root node, or null with `error`
  /// naming the file, the node and the reason.
  static engine::Node* instantiate(const std::filesystem::path& file, engine::Scene& scene, std::string& error);
  /// The same from a model already read; `source` names it in messages.
  static engine::Node* build(const std::shared_ptr<const engine::ModelAsset>& model, const std::string& source,
                             engine::Scene& scene, std::string& error);
};

}  // namespace kit

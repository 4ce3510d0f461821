#pragma once
// Scene and prefab files (JSON). A scene file is {"nodes": [node, ...]}; a prefab or aircraft
// file is {"root": node}. A node is
//   {"name", "tag", "layer" (number or name), "active",
//    "transform": {"position": [x,y,z], "rotation": [x,y,z] Euler degrees, "scale": [x,y,z]},
//    "visual": {MeshRenderer fields}, "components": [{"class": "Name", "enabled", field: value...}],
//    "children": [node, ...]}
// or a prefab entry {"prefab": "prefabs/Ring", "name", "tag", "layer", "active", "transform"}
// that places the root of another file (path inside the content folder, ".json" optional).
// Field values follow the class's field table: numbers, true/false, texts, [x,y,z], colours as
// [r,g,b(,a)] or "#rrggbb(aa)", enumerations by name, arrays, node references as paths
// ("/Root/Child" from the file's top, "Child/Leaf", "..", "." from the component's node),
// component references as {"path", "class"}, assets by name; null for an empty reference.
// A bad file gives one error "file: /json/pointer: reason" and nothing of it is built.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/PreparedScene.h"

namespace engine {

class Node;
class Scene;

class SceneFiles {
 public:
  enum class Kind { Scene, Prefab };

  /// Reads and checks a file and the prefabs it places. Any thread: it touches no scene and
  /// writes no log. Prefab paths resolve inside `contentRoot`, or beside `file` when it is empty.
  /// Never null; see PreparedScene::error.
  static std::shared_ptr<const PreparedScene> read(const std::filesystem::path& file, Kind kind,
                                                   const std::filesystem::path& contentRoot);
  /// The same for a text in memory; `displayName` names it in messages.
  static std::shared_ptr<const PreparedScene> readText(std::string_view text, const std::string& displayName, Kind kind,
                                                       const std::filesystem::path& contentRoot);

  /// Main thread. Builds the prepared nodes under `parent` (as roots when null); the new roots go
  /// to `roots`. In a scene being built the components wake with it; otherwise each new root
  /// wakes once it is complete. False with `error` (and nothing built) for a prepared error.
  static bool build(Scene& scene, const PreparedScene& prepared, Node* parent, std::vector<Node*>* roots,
                    std::string& error);

  /// Places a prefab or aircraft file in `scene` (the current scene when null): its root node,
  /// or null with `error`. Prefabs inside it resolve in the selected content folder.
  static Node* instantiate(const std::filesystem::path& file, std::string& error, Node* parent = nullptr,
                           Scene* scene = nullptr);

  /// The scene (its roots) or one subtree as a file; false with `error` for a reference that a
  /// path cannot name (outside what is saved, or behind an earlier node of the same name).
  static bool save(const Scene& scene, nlohmann::json& out, std::string& error);
  static bool savePrefab(const Node& root, nlohmann::json& out, std::string& error);
  /// Writes through a temporary file, so a failed write leaves the old file whole.
  static bool writeFile(const std::filesystem::path& file, const nlohmann::json& doc, std::string& error);

  /// The message of the last scene build that failed on the main thread (for exit messages).
  static const std::string& lastError();
  static void resetStatics();
};

}  // namespace engine

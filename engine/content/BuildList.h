#pragma once
// content/build.json: the scenes of the build in order, and optional layer names:
//   {"scenes": ["Main", "Loading", ...], "layers": {"Plane": 8, ...}}
// A scene "X" is the file scenes/X.json. Scenes are found by name or position in this list only.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneManager;

class BuildList {
 public:
  std::filesystem::path contentRoot;
  std::vector<std::string> scenes;

  /// Reads build.json of `contentRoot` and defines its layer names; false with `error`.
  bool load(const std::filesystem::path& contentRoot, std::string& error);
  /// The same for the text of a build.json in memory.
  bool loadText(std::string_view text, const std::filesystem::path& contentRoot, std::string& error);
  /// The file of a listed scene; empty for a name not in the list.
  std::filesystem::path sceneFile(const std::string& name) const;
  /// Registers every scene: parsed off the main thread in asynchronous loads, built on it.
  void registerWith(SceneManager& scenes) const;
};

}  // namespace engine

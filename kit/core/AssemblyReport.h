#pragma once
// The kit inspector: assembles an aircraft file headless and reports what discovery found, so a
// kit user can see what the silent label grammar did with every node name.
#include <filesystem>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Node;
}

namespace kit {

class GAircraft;

class AssemblyReport {
 public:
  /// Loads `file` (an aircraft or prefab file) into a scene of its own, assembles it and fills
  /// `report`. False with `error` for a file that cannot be read or built.
  static bool inspectFile(const std::filesystem::path& file, nlohmann::ordered_json& report, std::string& error);
  /// Assembles the aircraft below `root` (adding a rigid body and a GAircraft when missing) and
  /// describes the result.
  static nlohmann::ordered_json inspect(engine::Node& root);
  /// Every input channel with its source, axis name and keys.
  static nlohmann::ordered_json channels(const GAircraft& g);
  /// Which pivot channels and drive controls read which channel, gauge or registry name.
  static nlohmann::ordered_json wiring(const GAircraft& g);
  /// The report as lines for people.
  static void printText(const nlohmann::ordered_json& report, std::ostream& out);
};

}  // namespace kit

#pragma once
// An aircraft file placed into a scene for the kit's tools: the file's nodes built, its GAircraft
// found and checked for the rigid body it needs.
#include <filesystem>
#include <string>

namespace engine {
class Scene;
}

namespace kit {

class GAircraft;

class AircraftFile {
 public:
  /// The GAircraft of the file's nodes, built into `scene`; null with `error` for a file that
  /// cannot be loaded, holds no GAircraft or whose aircraft has no Rigidbody.
  static GAircraft* instantiate(const std::filesystem::path& file, engine::Scene& scene, std::string& error);
};

}  // namespace kit

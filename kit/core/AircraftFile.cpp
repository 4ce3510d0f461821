#include "kit/core/AircraftFile.h"

#include "engine/content/SceneFiles.h"
#include "engine/scene/Scene.h"
#include "kit/core/GAircraft.h"

namespace kit {

GAircraft* AircraftFile::instantiate(const std::filesystem::path& file, engine::Scene& scene, std::string& error) {
  engine::Node* root = engine::SceneFiles::instantiate(file, error, nullptr, &scene);
  if (!root) return nullptr;
  GAircraft* aircraft = root->getComponentInChildren<GAircraft>();
  if (!aircraft) {
    error = file.string() + ": no GAircraft in the file";
    return nullptr;
  }
  if (!aircraft->rigidbody()) {
    error = file.string() + ": the aircraft has no Rigidbody";
    return nullptr;
  }
  return aircraft;
}

}  // namespace kit

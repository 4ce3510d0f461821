/*
 * Builds a glTF or kit-format file into the caller's scene, then looks for the aircraft from the
 * root downwards; each refusal returns null and leaves its reason in `error`.
 */
#include "kit/core/AircraftFile.h"

#include "engine/content/SceneFiles.h"
#include "engine/scene/Scene.h"
#include "kit/core/GAircraft.h"
#include "kit/core/GltfAircraft.h"

namespace kit {

GAircraft* AircraftFile::instantiate(const std::filesystem::path& file, engine::Scene& scene, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    error = file.string() + ": a folder, not an aircraft file";
    return nullptr;
  }
  engine::Node* root = GltfAircraft::isGltf(file) ? GltfAircraft::instantiate(file, scene, error)
                                                  : engine::SceneFiles::instantiate(file, error, nullptr, &scene);
  if (!root) return nullptr;
  GAircraft* aircraft = root->getComponentInChildren<GAircraft>();
  if (!aircraft) {
    error = file.string() + ": no GAircraft in the file";
    return nullptr;
  }
  // The nodes are already in `scene` by now, and this return leaves them there, as the previous
  // one does.
  if (!aircraft->rigidbody()) {
    error = file.string() + ": the aircraft has no Rigidbody";
    return nullptr;
  }
  return aircraft;
}

}  // namespace kit

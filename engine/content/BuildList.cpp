/*
 * Validates the build's scene list and layer names, then turns the scenes into loadable sources.
 * load() reads the file and hands its text to loadText(), which stops at the first problem and
 * reports where in the document it is. Scene names are kept in this object, while layer names go
 * into the shared LayerNames table. registerWith() walks the loaded list, so loading has to come
 * first.
 */
#include "engine/content/BuildList.h"

#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/content/ContentFolder.h"
#include "engine/content/JsonReader.h"
#include "engine/content/LayerNames.h"
#include "engine/content/SceneFiles.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"

namespace engine {

bool BuildList::load(const std::filesystem::path& root, std::string& error) {
  contentRoot = root;
  // Cleared before reading, so a file that cannot be read leaves an empty list and not the
  // previous one.
  scenes.clear();
  // A build list names a few dozen scenes; anything near this size is not one.
  constexpr std::uintmax_t kMaxBytes = 1u << 20;
  std::string text, why;
  if (!JsonReader::readText(root / "build.json", kMaxBytes, text, why)) {
    error = (root / "build.json").string() + ": " + why;
    return false;
  }
  return loadText(text, root, error);
}

// Checks and stores as it goes. When it returns false, `scenes` may hold the entries before the
// bad one, and layers defined earlier in the loop stay defined.
bool BuildList::loadText(std::string_view text, const std::filesystem::path& root, std::string& error) {
  using nlohmann::json;
  contentRoot = root;
  scenes.clear();
  const std::string display = "build.json";
  json doc;
  JsonReadError bad;
  if (!JsonReader::parse(text, doc, bad)) {
    error = display + ": " + bad.message();
    return false;
  }
  if (!doc.is_object()) {
    error = display + ": (top): expected an object {\"scenes\": [...]}";
    return false;
  }
  // Unknown fields are errors, so a misspelt "layer" is reported instead of being ignored.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "scenes" && it.key() != "layers") {
      error = display + ": /" + it.key() + ": unknown field \"" + it.key() + "\"";
      return false;
    }
  // The contains() test has to come first: operator[] on a non-const object would insert a null
  // entry for a missing key.
  if (!doc.contains("scenes") || !doc["scenes"].is_array()) {
    error = display + ": /scenes: expected the array of scene names";
    return false;
  }
  const json& list = doc["scenes"];
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Positions count from zero, so the second scene is reported as /scenes/1.
    std::string at = display + ": /scenes/" + std::to_string(i) + ": ";
    // The type is tested first because get<std::string>() throws on anything else. The name later
    // becomes part of a file path in sceneFile().
    if (!list[i].is_string() || !ContentFolder::isPlainName(list[i].get<std::string>())) {
      error = at + "a scene name is a plain name (letters, digits, \" _-.\")";
      return false;
    }
    std::string name = list[i].get<std::string>();
    if (!seen.insert(name).second) {
      error = at + "scene \"" + name + "\" is listed twice";
      return false;
    }
    scenes.push_back(name);
  }
  if (doc.contains("layers")) {
    const json& layers = doc["layers"];
    if (!layers.is_object()) {
      error = display + ": /layers: expected an object {\"name\": layer number}";
      return false;
    }
    for (auto it = layers.begin(); it != layers.end(); ++it) {
      std::string at = display + ": /layers/" + JsonReader::pointerToken(it.key()) + ": ";
      // 8 passes; 8.0 and "8" fail the integer test, and 32 fails the range.
      if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 31) {
        error = at + "a layer is a whole number from 0 to 31";
        return false;
      }
      if (it.key().empty()) {
        error = at + "a layer name cannot be empty";
        return false;
      }
      // Renaming a layer would break every scene that names it by its old name.
      const int layer = static_cast<int>(it->get<long long>());
      // Checks both directions. With "Plane" on layer 8, "Plane": 9 fails the first test and
      // "Ship": 8 the second, while "Plane": 8 passes, so loading the same list again works.
      const std::string had = LayerNames::nameOf(layer);
      const int named = LayerNames::find(it.key());
      if (named >= 0 && named != layer) {
        error = at + "the name is already used by another layer";
        return false;
      }
      if (!had.empty() && had != it.key()) {
        error = at + "layer " + std::to_string(layer) + " is already named \"" + had + "\"";
        return false;
      }
      LayerNames::define(layer, it.key());
    }
  }
  return true;
}

std::filesystem::path BuildList::sceneFile(const std::string& name) const {
  for (const std::string& s : scenes)
    if (s == name) return contentRoot / "scenes" / (s + ".json");
  return {};
}

// The callbacks hold copies of the paths and nothing of this object, so they stay usable after the
// list is changed or gone.
void BuildList::registerWith(SceneManager& manager) const {
  for (const std::string& name : scenes) {
    std::filesystem::path file = sceneFile(name);
    std::filesystem::path root = contentRoot;
    SceneSource source;
    source.prepare = [file, root]() -> SceneSource::Prepared {
      // Touches no Scene, which lets it run off the main thread. The const removed here comes back
      // in `check` and `build`, which cast to a const PreparedScene.
      return std::const_pointer_cast<PreparedScene>(SceneFiles::read(file, SceneFiles::Kind::Scene, root));
    };
    // Passes on the error text stored in the prepared scene. A null result has no such text, so it
    // gets a message naming the file.
    source.check = [file](const SceneSource::Prepared& p) -> std::string {
      auto prepared = std::static_pointer_cast<const PreparedScene>(p);
      if (!prepared) return file.string() + ": could not be read";
      return prepared->error;
    };
    // A failed build is logged here, since the caller receives just false. A null scene returns
    // false without a log line; `check` has the message for that case.
    source.build = [](Scene& scene, const SceneSource::Prepared& p) {
      auto prepared = std::static_pointer_cast<const PreparedScene>(p);
      std::string error;
      if (!prepared) return false;
      if (!SceneFiles::build(scene, *prepared, nullptr, nullptr, error)) {
        Log::error(error);
        return false;
      }
      return true;
    };
    manager.registerScene(name, std::move(source));
  }
}

}  // namespace engine

#pragma once
// The one place models are read: by asset name ("planes/Trainer" is
// content/models/planes/Trainer.glb, else .gltf), once each, shared by every renderer that draws
// them. Names are checked like every asset name, so nothing outside the content folder is read.
// A model that cannot be read is remembered as missing, with one log line.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/ModelAsset.h"

namespace engine {

class ModelCache {
 public:
  /// The model of that name, read at first use; null when it cannot be read.
  static std::shared_ptr<const ModelAsset> find(std::string_view name);
  /// Reads (or returns the cached) model; false with a message naming the file. For checks
  /// that report instead of logging.
  static bool load(std::string_view name, std::shared_ptr<const ModelAsset>& out, std::string& error);
  /// How many files were actually read (each name once).
  static int filesRead();
  /// A model file outside the models folder (a glTF aircraft), read once per path like the rest;
  /// false with a message naming the file.
  static bool loadFile(const std::filesystem::path& file, std::shared_ptr<const ModelAsset>& out, std::string& error);
  static void resetStatics();
};

}  // namespace engine

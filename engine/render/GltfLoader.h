#pragma once
// Reads glTF 2.0 files (.gltf with its buffers and images, or .glb) into a ModelAsset, through
// tinygltf: the maintained glTF library that Debian packages, which parses both forms and decodes
// the images; every count and offset it hands over is checked here before use.
#include <filesystem>
#include <string>

#include "engine/render/ModelAsset.h"

namespace engine {

class GltfLoader {
 public:
  /// Reads `file` (.gltf or .glb). External buffers and images must lie in the file's folder or
  /// below it (plain names only). `displayName` is how messages name the file. False with one
  /// message naming the file and the reason; `out` is then left empty.
  static bool load(const std::filesystem::path& file, const std::string& displayName, ModelAsset& out,
                   std::string& error);

  /// Largest accepted counts, so a lying file cannot make us allocate without end.
  static constexpr std::size_t kMaxVertices = 4'000'000;
  static constexpr int kMaxImageSide = 4096;
};

}  // namespace engine

// glTF models (.gltf text or .glb, by the file's first bytes) through the one model loader.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "engine/render/GltfLoader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUp();
  // The loader reads files: each input becomes the one file of a scratch model folder.
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("airborne-fuzz-gltf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
  const std::filesystem::path file = dir / (binary ? "model.glb" : "model.gltf");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::ModelAsset model;
  std::string error;
  (void)engine::GltfLoader::load(file, "fuzz" + file.extension().string(), model, error);
  std::filesystem::remove(file);
  fuzz::tearDown();
  return 0;
}

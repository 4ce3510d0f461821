#pragma once
// Images for the screen-space layer, by name: a few made in code ("white", "circle", "ring",
// "needle", "dial", "arrow", "knob", "track", "panel", "lock") and PNG files in content/textures
// (NAME.png, loaded at first use). Names are plain words; no name is ever taken as a path.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Texture {
  std::string name;
  int width = 0, height = 0;            ///< pixels
  std::vector<std::uint8_t> rgba;       ///< top row first
  unsigned gpuHandle = 0;               ///< set by the GUI back-end

  /// The texture of that name; null (and one log line) when it is neither built in nor a
  /// readable PNG in the textures folder.
  static Texture* find(std::string_view name);
  /// The folder of PNG files: "textures" in the content folder by default.
  static void setFolder(std::string folder);
  static std::string folder();
  /// Every texture made so far (the back-end uploads them).
  static std::vector<Texture*> loaded();
  /// Forgets GPU handles (the context went away); pixels stay.
  static void forgetGpuHandles();
};

}  // namespace engine

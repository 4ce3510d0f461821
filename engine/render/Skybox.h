#pragma once
// A sky painted in code: six face images on the camera's node, drawn behind everything in place
// of the scene's gradient sky, and cube maps that water reflects. Pixels are 8-bit RGBA; an
// image's version counts its uploads, so the renderer sends a face again only when it changed.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr bool operator==(const Color32&) const = default;
};

/// One face: `width` × `height` pixels, row 0 at the bottom; the edges clamp.
struct SkyImage {
  int width = 0, height = 0;
  std::vector<Color32> pixels;
  unsigned version = 0;  ///< unique across images, so a new image never passes for an old one

  SkyImage(int w, int h);
  /// Takes `px` (width × height entries; a shorter list leaves the rest) without uploading.
  void setPixels(const std::vector<Color32>& px);
  /// Marks the pixels for upload.
  void apply();
};

/// The six-sided sky material: face images by name.
class SkyboxMaterial {
 public:
  /// The one sky shader there is.
  static constexpr std::string_view kSixSidedShader = "Skybox/6 Sided";
  /// Face names in the cube's face order +X, -X, +Y, -Y, +Z, -Z.
  static constexpr std::array<std::string_view, 6> kFaceNames = {"_LeftTex", "_RightTex", "_UpTex",
                                                                 "_DownTex", "_FrontTex", "_BackTex"};

  /// A material of the shader `shaderName`; null when there is no such shader.
  static std::shared_ptr<SkyboxMaterial> create(std::string_view shaderName);

  void setTexture(std::string_view name, std::shared_ptr<SkyImage> image);
  /// Null when none is bound under `name`.
  SkyImage* texture(std::string_view name) const;
  /// The image of cube face `face` (0 +X ... 5 -Z); null when missing.
  SkyImage* face(int face) const;
  /// All six faces are there.
  bool complete() const;

 private:
  std::map<std::string, std::shared_ptr<SkyImage>, std::less<>> textures_;
};

/// The sky of the camera on this node.
class Skybox : public Component {
  ENGINE_COMPONENT(Skybox)
 public:
  std::shared_ptr<SkyboxMaterial> material;
  static void describe(ClassBuilder<Skybox>&) {}
};

/// A cube map: six square faces in the order +X, -X, +Y, -Y, +Z, -Z, each row 0 at the top.
struct Cubemap {
  int size = 0;
  std::array<std::vector<Color32>, 6> faces;
  std::array<unsigned, 6> versions{};  ///< unique across cube maps, as SkyImage::version

  explicit Cubemap(int size);
  /// Takes `px` for face `face` and marks it for upload; a face out of range is ignored.
  void setFace(int face, const std::vector<Color32>& px);
};

}  // namespace engine

/*
 * Holds the pixels of sky faces and cube maps in memory and stamps them with version numbers drawn
 * from one shared counter. Editing a SkyImage takes two steps, setPixels and then apply, while
 * Cubemap::setFace copies and stamps in one go. A material looks its faces up by name, and its
 * completeness check goes through that same lookup.
 */
#include "engine/render/Skybox.h"

#include <algorithm>

namespace engine {
namespace {
// The first stamp is 1, which sets it apart from the version fields' initial 0.
unsigned nextVersion() {
  static unsigned n = 0;
  return ++n;
}
}  // namespace

SkyImage::SkyImage(int w, int h) : width(std::max(0, w)), height(std::max(0, h)) {
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color32{});
  version = nextVersion();
}

void SkyImage::apply() { version = nextVersion(); }

void SkyImage::setPixels(const std::vector<Color32>& px) {
  // Surplus entries are dropped: 20 given to a 4 × 4 image copy 16.
  std::copy_n(px.begin(), std::min(px.size(), pixels.size()), pixels.begin());
}

std::shared_ptr<SkyboxMaterial> SkyboxMaterial::create(std::string_view shaderName) {
  if (shaderName != kSixSidedShader) return nullptr;
  return std::make_shared<SkyboxMaterial>();
}

void SkyboxMaterial::setTexture(std::string_view name, std::shared_ptr<SkyImage> image) {
  textures_[std::string(name)] = std::move(image);
}

SkyImage* SkyboxMaterial::texture(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.get();
}

SkyImage* SkyboxMaterial::face(int f) const {
  if (f < 0 || f >= 6) return nullptr;
  return texture(kFaceNames[static_cast<std::size_t>(f)]);
}

bool SkyboxMaterial::complete() const {
  for (int f = 0; f < 6; ++f) {
    const SkyImage* img = face(f);
    // An empty image counts as missing: SkyImage(-3, 8) is clamped to width 0 and fails here.
    if (!img || img->width <= 0 || img->height <= 0) return false;
  }
  return true;
}

Cubemap::Cubemap(int s) : size(std::max(0, s)) {
  for (auto& f : faces) f.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), Color32{});
  for (unsigned& v : versions) v = nextVersion();
}

void Cubemap::setFace(int face, const std::vector<Color32>& px) {
  if (face < 0 || face >= 6) return;
  auto& dst = faces[static_cast<std::size_t>(face)];
  std::copy_n(px.begin(), std::min(px.size(), dst.size()), dst.begin());
  versions[static_cast<std::size_t>(face)] = nextVersion();
}

ENGINE_REGISTER_COMPONENT(Skybox)

}  // namespace engine

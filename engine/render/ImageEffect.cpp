/*
 * Builds an effect's material from its shader name on first demand and passes it, with the source
 * and destination images, to the installed backend. The backend pointer and the global keywords
 * and vectors are shared by all effects, while each effect owns its material and its warning flag.
 */
#include "engine/render/ImageEffect.h"

#include "engine/log/Log.h"

namespace engine {
namespace {
ImageEffectBackend* gBackend = nullptr;
}

float EffectMaterial::getFloat(const std::string& name) const {
  auto it = floats.find(name);
  return it == floats.end() ? 0.0f : it->second;
}

Vector4 EffectMaterial::getVector(const std::string& name) const {
  auto it = vectors.find(name);
  return it == vectors.end() ? Vector4{} : it->second;
}

void ImageEffect::describe(ClassBuilder<ImageEffect>& c) { c.field("shader", &ImageEffect::shader); }

bool ImageEffect::isKnownShader(const std::string& name) {
  return name == "MotionBlurEdge" || name == "ColorCorrectionRamp" || name == "Copy";
}

// A built material is kept even if `shader` changes; after releaseMaterial() the next call reads
// the name again. An unknown name is logged once per effect, then quietly gives null.
EffectMaterial* ImageEffect::material() {
  if (!material_ && isKnownShader(shader)) material_ = std::make_unique<EffectMaterial>(shader);
  if (!material_ && !warned_) {
    Log::warning("render: image effect on \"" + node().name() + "\": no shader named \"" + shader + "\"; the effect is skipped");
    warned_ = true;
  }
  return material_.get();
}

// Without a backend material() is not called either, so nothing is built or logged here.
void ImageEffect::OnRenderImage(RenderImage& source, RenderImage& destination) {
  if (ImageEffectBackend* b = backend()) b->blit(source, destination, material());
}

void ImageEffect::OnDisable() { releaseMaterial(); }

ImageEffectBackend* ImageEffect::backend() { return gBackend; }
void ImageEffect::setBackend(ImageEffectBackend* b) { gBackend = b; }

std::set<std::string>& ImageEffect::globalKeywords() {
  static std::set<std::string> k;
  return k;
}

std::map<std::string, Vector4>& ImageEffect::globalVectors() {
  static std::map<std::string, Vector4> v;
  return v;
}

// The installed backend stays.
void ImageEffect::resetStatics() {
  globalKeywords().clear();
  globalVectors().clear();
}

ENGINE_REGISTER_COMPONENT(ImageEffect)

}  // namespace engine

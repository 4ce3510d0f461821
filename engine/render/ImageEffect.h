#pragma once
// Post-processing on a camera: each enabled `ImageEffect` on the camera's node is handed the
// finished image (before the GUI) and a destination, in component order, and draws one into the
// other through its material. A material is a shader by name ("MotionBlurEdge",
// "ColorCorrectionRamp" and "Copy" are built into the renderer) with named parameters; global
// shader keywords and vectors are shared by all. Without a window (headless runs) nothing is
// drawn, but the effects still compute their parameters. Effects run only when the quality
// level allows them (QualitySettings::imageEffects).
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace engine {

struct Texture;

/// An off-screen image (or the screen, handle 0); the renderer owns the GL side.
struct RenderImage {
  int width = 0, height = 0;
  unsigned texture = 0;      ///< colour texture; 0 for the screen
  unsigned framebuffer = 0;  ///< 0 for the screen
};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Vector4&) const = default;
};

class EffectMaterial {
 public:
  explicit EffectMaterial(std::string shader) : shader_(std::move(shader)) {}
  const std::string& shader() const { return shader_; }
  void setFloat(const std::string& name, float v) { floats[name] = v; }
  void setVector(const std::string& name, const Vector4& v) { vectors[name] = v; }
  void setImage(const std::string& name, const RenderImage* image) { images[name] = image; }
  void setTexture(const std::string& name, const Texture* t) { textures[name] = t; }
  float getFloat(const std::string& name) const;
  Vector4 getVector(const std::string& name) const;

  std::map<std::string, float> floats;
  std::map<std::string, Vector4> vectors;
  std::map<std::string, const RenderImage*> images;
  std::map<std::string, const Texture*> textures;

 private:
  std::string shader_;
};

/// What the renderer offers effects; set by the window's renderer, absent in headless runs.
class ImageEffectBackend {
 public:
  virtual ~ImageEffectBackend() = default;
  /// A new off-screen image without a depth buffer.
  virtual std::unique_ptr<RenderImage> createImage(int width, int height) = 0;
  virtual void destroyImage(RenderImage& image) = 0;
  /// Draws `source` (as "_MainTex" unless the material sets it) through `material` into `destination`.
  virtual void blit(const RenderImage& source, RenderImage& destination, const EffectMaterial* material) = 0;
};

class ImageEffect : public Component {
  ENGINE_COMPONENT(ImageEffect)

 public:
  /// The shader the effect's material is made from.
  std::string shader;

  static void describe(ClassBuilder<ImageEffect>& c);
  /// The material, made from `shader` at first use; null when the shader is unknown.
  EffectMaterial* material();
  /// Draws `source` into `destination` (the camera's image step).
  virtual void OnRenderImage(RenderImage& source, RenderImage& destination);
  /// Sets the material's values for the coming frame. A renderer that applies the effect while it
  /// draws the scene, instead of through OnRenderImage, calls it first.
  virtual void updateMaterial() {}
  void OnDisable() override;

  static ImageEffectBackend* backend();
  static void setBackend(ImageEffectBackend* b);
  /// Shader names the renderer knows.
  static bool isKnownShader(const std::string& name);
  static std::set<std::string>& globalKeywords();
  static std::map<std::string, Vector4>& globalVectors();
  static void EnableKeyword(const std::string& k) { globalKeywords().insert(k); }
  static void DisableKeyword(const std::string& k) { globalKeywords().erase(k); }
  static void resetStatics();

 protected:
  /// The base releases the material when the effect is switched off.
  void releaseMaterial() { material_.reset(); }

 private:
  std::unique_ptr<EffectMaterial> material_;
  bool warned_ = false;
};

}  // namespace engine

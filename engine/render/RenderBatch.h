#pragma once
// The GL-free half of rendering: what the scene asks to draw this frame (mesh draw items with
// their world matrices, line ribbons and particle billboards as vertex lists). Testable without
// a window; the Renderer turns it into GL calls.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Scene;
class MeshRenderer;
struct ModelAsset;
struct ModelImage;
struct Texture;
struct Cubemap;

/// Identifies one generated mesh: shape and parameters; terrains by their data.
struct MeshKey {
  int shape = 0;
  float sx = 0, sy = 0, sz = 0, radius = 0, height = 0, tube = 0;
  int segments = 0;
  int resolution = 0;
  const void* terrain = nullptr;  ///< the height array; a terrain's mesh is its own
  std::size_t terrainSize = 0;
  const ModelAsset* model = nullptr;  ///< a model's part is uploaded once for every instance
  int part = -1;
  auto operator<=>(const MeshKey&) const = default;
};

struct DrawItem {
  MeshKey key;
  Matrix4x4 model;
  Color color;
  float maxScale = 1.0f;  ///< largest axis scale, for the bounds
  bool mirrored = false;  ///< negative scale flips the triangle order
  const MeshRenderer* source = nullptr;
  const Material* material = nullptr;  ///< never null once collected
  const ModelImage* image = nullptr;   ///< a model's base-colour texture
  const Texture* texture = nullptr;    ///< the material's texture
  const Cubemap* reflection = nullptr; ///< water's reflected sky
  bool blend = false;                  ///< drawn after the opaque ones, without depth writes
  bool unlit = false;
  bool doubleSided = false;
  bool castsShadow = true;
};

struct FxVertex {
  float x, y, z;
  float r, g, b, a;
  float u, v;
};

class RenderBatch {
 public:
  /// The enabled mesh renderers on active nodes, in scene order, each drawn `alpha` of the way
  /// through the last game frame (Transform::drawMatrix; 1: where it is now).
  void collect(const Scene& scene, std::vector<DrawItem>& out, float alpha = 1.0f);
  /// Makes the mesh of a draw item.
  Mesh build(const DrawItem& item) const;
  /// Camera-facing ribbons of the enabled line renderers of one blend kind, as triangles;
  /// returns how many lines. Lines go with their node's drawn pose, world-space ones too.
  int lines(const Scene& scene, const Vector3& cameraPosition, bool additive, std::vector<FxVertex>& out,
            float alpha = 1.0f);
  /// Line shaders that add light ("Particles/Additive") rather than cover.
  static bool isAdditiveShader(std::string_view shader);
  /// Billboards of the particle emitters of one blend kind, as triangles; returns the count.
  int particles(const Scene& scene, const Vector3& cameraRight, const Vector3& cameraUp, bool additive,
                std::vector<FxVertex>& out);
  /// A ribbon through `points`, `widths` and `colors` per point (the last entry repeats when a
  /// list is short), facing `cameraPosition`.
  static void ribbon(const std::vector<Vector3>& points, const std::vector<float>& widths,
                     const std::vector<Color>& colors, const Vector3& cameraPosition, std::vector<FxVertex>& out);
};

}  // namespace engine

#pragma once
// A mesh drawn at its node: a primitive shape with its size parameters, or a model by asset name
// (content/models, see ModelCache); its material by name and its colour. Data only; the renderer
// reads it, and Component::enabled switches the drawing on and off.
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/ClassInfo.h"
#include "engine/scene/Component.h"

namespace engine {

struct ModelAsset;
struct Cubemap;

class MeshRenderer : public Component {
  ENGINE_COMPONENT(MeshRenderer)
 public:
  /// Every shape is centred on the node's origin in its local space.
  enum class TMesh { Cube, Sphere, Cylinder, Cone, Torus, Plane, Capsule, Terrain, Model };

  TMesh mesh = TMesh::Cube;
  /// Model: the asset name, e.g. "planes/Trainer"; drawn at the node's origin, scaled by the node.
  AssetRef model;
  /// Model: -1 draws every node of the model in its place; a node's index draws only that node's
  /// meshes, in the renderer's own space (a part that moves on its own).
  int modelNode = -1;
  /// By name (Material::find); empty is "Lit".
  AssetRef material;
  /// Cube: edge lengths; Plane: x by z (facing +Y); Terrain: x by z extent, y height of a 1.0 sample. m
  Vector3 size{1.0f, 1.0f, 1.0f};
  /// Sphere, Cylinder, Cone (base), Capsule; Torus: ring radius from the centre to the tube's axis. m
  float radius = 0.5f;
  /// Cylinder, Cone, Capsule (end to end, caps included): along local Y. m
  float height = 1.0f;
  /// Torus: radius of the tube. m
  float tubeRadius = 0.2f;
  /// Subdivisions around an axis (round shapes); at least 3 when drawn.
  int segments = 24;
  /// Terrain: samples per side of a square grid spanning size.x by size.z centred on the origin,
  /// stored row by row along +Z, each row along +X.
  int terrainResolution = 0;
  /// Terrain: terrainResolution² heights, each scaled by size.y. Empty or short: flat.
  std::vector<float> terrainHeights;
  Color color = Color::white();
  /// Casts a shadow unless its material says no.
  bool castShadows = true;
  /// Water: reflects this cube map (its material's "_Cube") instead of the sky's two colours.
  std::shared_ptr<const Cubemap> reflection;

  static void describe(ClassBuilder<MeshRenderer>& c);

  /// Terrain height in local space at grid sample (ix, iz); 0 outside the grid or the data.
  float terrainHeight(int ix, int iz) const;
  /// Terrain height in local space at local (x, z), bilinear between samples; 0 off the grid.
  float terrainHeightAt(float x, float z) const;
  /// The model named by `model`, looked up once per name; null when none or unreadable.
  std::shared_ptr<const ModelAsset> modelAsset() const;
  /// Draws `asset` (kept alive by ModelCache) in place of a model by name.
  void setModelAsset(std::shared_ptr<const ModelAsset> asset, int node);

 private:
  mutable std::shared_ptr<const ModelAsset> modelAsset_;
  mutable std::string modelAssetName_;
  mutable bool modelLooked_ = false;
  bool modelSet_ = false;  ///< setModelAsset gave the model
};

}  // namespace engine

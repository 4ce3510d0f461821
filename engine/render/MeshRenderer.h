#pragma once
// A primitive mesh drawn at its node: which shape, its size parameters and its colour. Data only;
// the renderer reads it, and Component::enabled switches the drawing on and off.
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class MeshRenderer : public Component {
  ENGINE_COMPONENT(MeshRenderer)
 public:
  /// Every shape is centred on the node's origin in its local space.
  enum class TMesh { Cube, Sphere, Cylinder, Cone, Torus, Plane, Capsule, Terrain };

  TMesh mesh = TMesh::Cube;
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

  static void describe(ClassBuilder<MeshRenderer>& c);

  /// Terrain height in local space at grid sample (ix, iz); 0 outside the grid or the data.
  float terrainHeight(int ix, int iz) const;
  /// Terrain height in local space at local (x, z), bilinear between samples; 0 off the grid.
  float terrainHeightAt(float x, float z) const;
};

}  // namespace engine

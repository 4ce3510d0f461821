#pragma once
// Triangle meshes on the CPU and the primitive shapes the scenes use. Local space is left-handed
// (+Y up, +Z forward); triangles wind clockwise seen from outside, the way the renderer culls.
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Color color;          ///< multiplies the material's colour
  float u = 0, v = 0;   ///< texture coordinates, v down from the image's top row
};

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  ///< three per triangle

  /// Centre and radius of a sphere holding every vertex, in local space.
  Vector3 boundsCentre;
  float boundsRadius = 0.0f;
  void computeBounds();

  void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  std::uint32_t addVertex(const Vector3& p, const Vector3& n);
};

/// Shapes centred on the origin. Round shapes take `segments` around their axis (at least 3).
namespace primitives {
Mesh cube(const Vector3& size);
Mesh sphere(float radius, int segments);
/// Along Y, capped at both ends.
Mesh cylinder(float radius, float height, int segments);
/// Base at −height/2, apex at +height/2.
Mesh cone(float radius, float height, int segments);
/// In the XZ plane: `radius` from the centre to the tube's axis.
Mesh torus(float radius, float tubeRadius, int segments);
/// Facing +Y, `size.x` by `size.z`.
Mesh plane(const Vector3& size);
/// Along Y, `height` end to end with the caps.
Mesh capsule(float radius, float height, int segments);
/// A square grid of `resolution`² samples row by row along +Z, spanning size.x by size.z;
/// heights scaled by size.y. Missing samples read 0.
Mesh terrain(const Vector3& size, int resolution, const std::vector<float>& heights);
}  // namespace primitives

}  // namespace engine

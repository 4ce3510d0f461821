// Primitive shapes: closed, outward-facing (clockwise seen from outside), with tight bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {
/// Sum over triangles of (centroid · face normal · area): 3 × the volume for a closed mesh
/// around the origin whose faces point outward.
float signedVolume(const Mesh& m) {
  // Each triangle spans a tetrahedron with the origin, and a sixth of the triple product is its
  // signed volume, so the sum is the enclosed volume itself. For the 1 x 2 x 3 cube each pair of
  // opposite faces adds 2, giving 6. Faces wound the wrong way subtract.
  float v = 0;
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const Vector3& a = m.vertices[m.indices[i]].position;
    const Vector3& b = m.vertices[m.indices[i + 1]].position;
    const Vector3& c = m.vertices[m.indices[i + 2]].position;
    v += Vector3::Dot(a, Vector3::Cross(b - a, c - a)) / 6.0f;
  }
  return v;
}
}  // namespace

TEST(Primitives, ClosedShapesEncloseTheirVolumeFacingOutward) {
  constexpr float kPi = 3.14159265f;
  struct Row {
    const char* name;
    std::function<Mesh()> make;
    // For the capsule, 4 is the whole height: caps of radius 1 leave a straight part of 2, hence 2
    // pi plus a sphere of 4/3 pi.
    float volume;     // closed-form
    float tolerance;  // relative, for the faceting
    // Zero means the bounding radius is not checked, as for the cone.
    float radius;     // bounding sphere
  };
  const Row rows[] = {
      {"cube 1x2x3", [] { return primitives::cube({1, 2, 3}); }, 6.0f, 1e-4f, std::sqrt(0.25f + 1 + 2.25f)},
      {"sphere r2", [] { return primitives::sphere(2, 48); }, 4.0f / 3 * kPi * 8, 0.02f, 2},
      {"cylinder r1 h4", [] { return primitives::cylinder(1, 4, 48); }, kPi * 4, 0.01f, std::sqrt(1.0f + 4)},
      {"cone r1 h3", [] { return primitives::cone(1, 3, 48); }, kPi * 3 / 3, 0.01f, 0},
      {"torus 2/0.5", [] { return primitives::torus(2, 0.5f, 48); }, 2 * kPi * kPi * 2 * 0.25f, 0.03f, 2.5f},
      {"capsule r1 h4", [] { return primitives::capsule(1, 4, 48); }, kPi * 2 + 4.0f / 3 * kPi, 0.02f, 2},
  };
  for (const Row& row : rows) {
    Mesh m = row.make();
    ASSERT_FALSE(m.indices.empty()) << row.name;
    // The sign matters as much as the size: a shape turned inside out gives minus its volume and
    // fails.
    EXPECT_NEAR(signedVolume(m), row.volume, row.volume * row.tolerance) << row.name;
    if (row.radius > 0) {
      EXPECT_NEAR(m.boundsRadius, row.radius, row.radius * 0.02f) << row.name;
    }
  }
}

TEST(Primitives, PlaneFacesUpAndTerrainFollowsItsHeights) {
  Mesh p = primitives::plane({10, 0, 4});
  ASSERT_EQ(p.indices.size(), 6u);
  const Vector3& a = p.vertices[p.indices[0]].position;
  Vector3 n = Vector3::Cross(p.vertices[p.indices[1]].position - a, p.vertices[p.indices[2]].position - a);
  EXPECT_GT(n.y, 0) << "clockwise seen from above";

  // A 3 x 3 grid with a peak in the middle; 20 m wide, heights scaled by 5.
  Mesh t = primitives::terrain({20, 5, 20}, 3, {0, 0, 0, 0, 2, 0, 0, 0, 0});
  ASSERT_EQ(t.vertices.size(), 9u);
  // Three samples a side make 2 x 2 cells, each of two triangles.
  EXPECT_EQ(t.indices.size(), 4u * 6u);
  // Vertex 4 is row 1, column 1, the peak: 2 * 5 = 10. Rows run towards +z and the grid is
  // centred, so vertices 0 and 8 sit at opposite corners.
  EXPECT_FLOAT_EQ(t.vertices[4].position.y, 10.0f);
  EXPECT_FLOAT_EQ(t.vertices[0].position.x, -10.0f);
  EXPECT_FLOAT_EQ(t.vertices[8].position.z, 10.0f);
  EXPECT_LT(t.vertices[3].normal.x, 0) << "the slope west of the peak faces west";
  // Short or broken data reads flat, never out of bounds.
  Mesh broken = primitives::terrain({20, 5, 20}, 4, {1.0f, NAN});
  // Sample 0 is still used, 1 * 5 = 5; the NaN and the 14 absent samples of this 4 x 4 grid count
  // as 0.
  for (const MeshVertex& v : broken.vertices) EXPECT_TRUE(std::isfinite(v.position.y));
  EXPECT_FLOAT_EQ(broken.vertices[0].position.y, 5.0f);
  EXPECT_FLOAT_EQ(broken.vertices[1].position.y, 0.0f);
}

TEST(Primitives, DegenerateParametersStillGiveUsableMeshes) {
  EXPECT_FALSE(primitives::sphere(1, 0).indices.empty()) << "segments are raised to 3";
  EXPECT_FALSE(primitives::capsule(1, 0.5f, 8).indices.empty()) << "a capsule shorter than its caps is a sphere";
  EXPECT_FALSE(primitives::terrain({1, 1, 1}, 0, {}).indices.empty());
  // Binding to the vertices of the temporary mesh keeps the whole mesh alive for the loop.
  for (const MeshVertex& v : primitives::terrain({0, 1, 0}, 3, {0, 1, 0, 1, 2, 1, 0, 1, 0}).vertices)
    EXPECT_TRUE(v.normal.isFinite()) << "a zero-size terrain still has finite normals";
}

/*
 * Generates the primitive shapes as indexed triangle meshes. A generator adds vertices with
 * outward normals, joins them through addTriangle(), which takes the winding from those normals,
 * and ends with computeBounds(). Most round shapes are a profile of rings swept around Y by
 * lathe(), with disc() closing flat ends; torus and terrain lay out their own grids. Faces meeting
 * at a hard edge have separate vertices, because a vertex holds a single normal.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

std::uint32_t Mesh::addVertex(const Vector3& p, const Vector3& n) {
  vertices.push_back({p, n, Color::white(), 0.0f, 0.0f});
  return static_cast<std::uint32_t>(vertices.size() - 1);
}

// The three vertices must already be in the mesh with their final normals, since both positions
// and normals are read here.
void Mesh::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  // Shapes are generated without minding the order of corners; the outward normals decide it.
  const Vector3& pa = vertices[a].position;
  Vector3 face = Vector3::Cross(vertices[b].position - pa, vertices[c].position - pa);
  Vector3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
  // For (0,0,0), (1,0,0), (0,0,1) with normals up, the cross product is (0,-1,0) and the dot
  // product -3, so b and c swap. A dot product of zero keeps the order given.
  if (Vector3::Dot(face, n) < 0.0f) std::swap(b, c);
  indices.insert(indices.end(), {a, b, c});
}

// The sphere is centred on the bounding box, so it holds every vertex but need not be the smallest
// one. A 2 by 2 by 2 cube gets radius √3, about 1.73. Run it again after changing vertices.
void Mesh::computeBounds() {
  if (vertices.empty()) {
    boundsCentre = {};
    boundsRadius = 0.0f;
    return;
  }
  Vector3 lo = vertices[0].position, hi = lo;
  for (const MeshVertex& v : vertices) {
    lo = Vector3::Min(lo, v.position);
    hi = Vector3::Max(hi, v.position);
  }
  boundsCentre = (lo + hi) * 0.5f;
  float r2 = 0.0f;
  // Comparing squared distances leaves a single square root for the end.
  for (const MeshVertex& v : vertices) r2 = std::max(r2, (v.position - boundsCentre).sqrMagnitude());
  boundsRadius = std::sqrt(r2);
}

namespace primitives {
namespace {

// Three is the fewest sides that enclose a volume; 256 bounds the vertex count, at 129 rings of
// 257 vertices for a sphere.
int clampSegments(int s) { return std::clamp(s, 3, 256); }

/// A quad from four corners in order around its edge, facing `n`.
void quad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
  // The two triangles share the diagonal a–c, so corners not listed around the edge would fold the
  // quad over itself.
  auto i0 = m.addVertex(a, n), i1 = m.addVertex(b, n), i2 = m.addVertex(c, n), i3 = m.addVertex(d, n);
  m.addTriangle(i0, i1, i2);
  m.addTriangle(i0, i2, i3);
}

/// A surface of revolution about Y from a profile of (radius, y, normal-in-profile) rings.
struct Ring {
  float r, y;
  float nr, ny;  ///< normal components: outward and up
};
void lathe(Mesh& m, const std::vector<Ring>& rings, int seg) {
  // Indices start from the vertices already present, so a lathe can be added to a mesh that has
  // other parts.
  std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
  // Each ring gets seg + 1 vertices, the last at the same place as the first, so the strips below
  // need no wrap-around. With 24 segments, vertex 3 of ring 2 is base + 2 * 25 + 3 = base + 53.
  for (const Ring& ring : rings)
    for (int i = 0; i <= seg; ++i) {
      float a = 2.0f * Mathf::kPi * static_cast<float>(i) / static_cast<float>(seg);
      float c = std::cos(a), s = std::sin(a);
      m.addVertex({ring.r * c, ring.y, ring.r * s}, Vector3{ring.nr * c, ring.ny, ring.nr * s}.normalized());
    }
  auto at = [&](std::size_t k, int i) { return base + static_cast<std::uint32_t>(k * (seg + 1) + i); };
  for (std::size_t k = 0; k + 1 < rings.size(); ++k)
    for (int i = 0; i < seg; ++i) {
      // A ring of radius 0 is a single point, and the triangle with two corners on it would have
      // no area, so it is left out. The exact comparison relies on callers writing a literal 0 for
      // a pole or apex.
      bool degenerateLow = rings[k].r == 0.0f, degenerateHigh = rings[k + 1].r == 0.0f;
      if (!degenerateLow) m.addTriangle(at(k, i), at(k + 1, i), at(k, i + 1));
      if (!degenerateHigh) m.addTriangle(at(k, i + 1), at(k + 1, i), at(k + 1, i + 1));
    }
}

// The rim is not shared with the side wall, so the edge shades sharply. `ny` is 1 or -1 and,
// through addTriangle(), also decides which way the disc faces.
void disc(Mesh& m, float r, float y, float ny, int seg) {
  Vector3 n{0, ny, 0};
  auto centre = m.addVertex({0, y, 0}, n);
  std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
  for (int i = 0; i <= seg; ++i) {
    float a = 2.0f * Mathf::kPi * static_cast<float>(i) / static_cast<float>(seg);
    m.addVertex({r * std::cos(a), y, r * std::sin(a)}, n);
  }
  for (int i = 0; i < seg; ++i) m.addTriangle(centre, first + i, first + i + 1);
}

}  // namespace

// Four vertices per face, 24 in all, give each face its own flat normal.
Mesh cube(const Vector3& s) {
  Mesh m;
  float x = s.x / 2, y = s.y / 2, z = s.z / 2;
  quad(m, {x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}, {1, 0, 0});
  quad(m, {-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-1, 0, 0});
  quad(m, {-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}, {0, 1, 0});
  quad(m, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, {0, -1, 0});
  quad(m, {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, {0, 0, 1});
  quad(m, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z}, {0, 0, -1});
  m.computeBounds();
  return m;
}

Mesh sphere(float radius, int segments) {
  Mesh m;
  int seg = clampSegments(segments);
  // Latitude spans half the angle of longitude, so half the count keeps the steps equal: 24
  // segments give 12 stacks, 15 degrees either way.
  int stacks = std::max(2, seg / 2);
  std::vector<Ring> rings;
  for (int k = 0; k <= stacks; ++k) {
    float phi = -Mathf::kPi / 2 + Mathf::kPi * static_cast<float>(k) / static_cast<float>(stacks);
    float c = std::cos(phi), s = std::sin(phi);
    // The cosine of ±π/2 is not exactly 0 in floats, so the pole radius is set to 0 for the test
    // in lathe().
    rings.push_back({k == 0 || k == stacks ? 0.0f : radius * c, radius * s, c, s});
  }
  lathe(m, rings, seg);
  m.computeBounds();
  return m;
}

Mesh cylinder(float radius, float height, int segments) {
  Mesh m;
  int seg = clampSegments(segments);
  float h = height / 2;
  lathe(m, {{radius, -h, 1, 0}, {radius, h, 1, 0}}, seg);
  disc(m, radius, h, 1, seg);
  disc(m, radius, -h, -1, seg);
  m.computeBounds();
  return m;
}

Mesh cone(float radius, float height, int segments) {
  Mesh m;
  int seg = clampSegments(segments);
  float h = height / 2;
  float len = std::sqrt(radius * radius + height * height);
  // The normal is perpendicular to the slanted side: radius 3 and height 4 give a length of 5 and
  // a normal of 0.8 outward, 0.6 up. When both are 0 it points straight outward instead of
  // dividing by 0.
  float nr = len > 0 ? height / len : 1, ny = len > 0 ? radius / len : 0;
  // The apex is a whole ring of vertices at one point, each with the normal of its own direction,
  // so shading follows the side all the way up.
  lathe(m, {{radius, -h, nr, ny}, {0.0f, h, nr, ny}}, seg);
  disc(m, radius, -h, -1, seg);
  m.computeBounds();
  return m;
}

Mesh torus(float radius, float tubeRadius, int segments) {
  Mesh m;
  int seg = clampSegments(segments);
  int tube = std::max(3, seg / 2);
  // Both loops repeat their first position at the end, as lathe() does: 24 segments and 12 tube
  // sides make 25 * 13 = 325 vertices.
  for (int i = 0; i <= seg; ++i) {
    float a = 2.0f * Mathf::kPi * static_cast<float>(i) / static_cast<float>(seg);
    Vector3 dir{std::cos(a), 0, std::sin(a)};
    for (int j = 0; j <= tube; ++j) {
      float b = 2.0f * Mathf::kPi * static_cast<float>(j) / static_cast<float>(tube);
      Vector3 n = dir * std::cos(b) + Vector3{0, std::sin(b), 0};
      // `n` has unit length because `dir` is horizontal and of unit length, so it serves both as
      // the normal and as the offset from the tube's axis.
      m.addVertex(dir * radius + n * tubeRadius, n);
    }
  }
  auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (tube + 1) + j); };
  for (int i = 0; i < seg; ++i)
    for (int j = 0; j < tube; ++j) {
      m.addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      m.addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  m.computeBounds();
  return m;
}

Mesh plane(const Vector3& s) {
  Mesh m;
  float x = s.x / 2, z = s.z / 2;
  quad(m, {-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}, {0, 1, 0});
  m.computeBounds();
  return m;
}

Mesh capsule(float radius, float height, int segments) {
  Mesh m;
  int seg = clampSegments(segments);
  int cap = std::max(2, seg / 4);
  // Half the length of the straight part: radius 0.5 and height 2 give 0.5. A height below twice
  // the radius gives 0, which leaves a sphere.
  float body = std::max(0.0f, height / 2 - radius);
  std::vector<Ring> rings;
  for (int k = 0; k <= cap; ++k) {  // lower hemisphere, pole first
    float phi = -Mathf::kPi / 2 + (Mathf::kPi / 2) * static_cast<float>(k) / static_cast<float>(cap);
    rings.push_back({k == 0 ? 0.0f : radius * std::cos(phi), -body + radius * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
  for (int k = 0; k <= cap; ++k) {  // upper hemisphere, equator first
    float phi = (Mathf::kPi / 2) * static_cast<float>(k) / static_cast<float>(cap);
    rings.push_back({k == cap ? 0.0f : radius * std::cos(phi), body + radius * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
  // The last ring of the lower half and the first of the upper are both equators with horizontal
  // normals, so joining them makes the straight side.
  lathe(m, rings, seg);
  m.computeBounds();
  return m;
}

Mesh terrain(const Vector3& size, int resolution, const std::vector<float>& heights) {
  Mesh m;
  // At least 2 samples per side, because the spacing below divides by n - 1.
  int n = std::clamp(resolution, 2, 1025);
  auto h = [&](int ix, int iz) {
    // Clamping lets the normals ask for neighbours beyond the border; they get the border sample.
    ix = std::clamp(ix, 0, n - 1);
    iz = std::clamp(iz, 0, n - 1);
    std::size_t k = static_cast<std::size_t>(iz) * static_cast<std::size_t>(n) + static_cast<std::size_t>(ix);
    float v = k < heights.size() ? heights[k] : 0.0f;
    return std::isfinite(v) ? v * size.y : 0.0f;
  };
  float dx = size.x / static_cast<float>(n - 1), dz = size.z / static_cast<float>(n - 1);
  // A flat or zero extent has no slope to measure; keep the normals finite.
  float sdx = std::fabs(dx) > 1e-6f ? dx : 1.0f, sdz = std::fabs(dz) > 1e-6f ? dz : 1.0f;
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix) {
      Vector3 p{-size.x / 2 + dx * static_cast<float>(ix), h(ix, iz), -size.z / 2 + dz * static_cast<float>(iz)};
      // Central differences: the slope along x and z.
      Vector3 nrm{-(h(ix + 1, iz) - h(ix - 1, iz)) / (2 * sdx), 1.0f, -(h(ix, iz + 1) - h(ix, iz - 1)) / (2 * sdz)};
      m.addVertex(p, nrm.normalized());
    }
  for (int iz = 0; iz + 1 < n; ++iz)
    for (int ix = 0; ix + 1 < n; ++ix) {
      auto a = static_cast<std::uint32_t>(iz * n + ix);
      // With n = 3 the first cell has a = 0, b = 1, c = 3, d = 4, and is split along a–d.
      auto b = a + 1, c = a + static_cast<std::uint32_t>(n), d = c + 1;
      m.addTriangle(a, c, d);
      m.addTriangle(a, d, b);
    }
  m.computeBounds();
  return m;
}

}  // namespace primitives
}  // namespace engine

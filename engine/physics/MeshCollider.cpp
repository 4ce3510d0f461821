/*
 * Holds a triangle mesh and hands it to the physics world by pointer. Both setMesh and shapeDesc
 * go through valid, because the described fields can be filled without setMesh.
 */
#include "engine/physics/MeshCollider.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshCollider)

void MeshCollider::describe(ClassBuilder<MeshCollider>& c) {
  c.field("vertices", &MeshCollider::vertices_);
  c.field("triangles", &MeshCollider::triangles_);
}

bool MeshCollider::valid() const {
  if (triangles_.size() % 3 != 0) return false;
  const int n = static_cast<int>(vertices_.size());
  // With 4 vertices the indices 0..3 pass and 4 fails. An empty index list passes, as 0 is a
  // multiple of 3.
  if (!std::all_of(triangles_.begin(), triangles_.end(), [n](int i) { return i >= 0 && i < n; })) return false;
  return std::all_of(vertices_.begin(), vertices_.end(), [](const Vector3& v) { return v.isFinite(); });
}

bool MeshCollider::setMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
  // The new mesh is swapped in so that valid can check the members; the parameters then hold the
  // old mesh, ready to be moved back on failure.
  std::swap(vertices_, vertices);
  std::swap(triangles_, triangles);
  if (!valid()) {
    Log::warning("MeshCollider on " + node().path() +
                 ": triangles must be index triples into the vertices and vertices finite; ignored");
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    return false;
  }
  shapeChanged();
  return true;
}

ShapeDesc MeshCollider::shapeDesc() const {
  ShapeDesc d;
  if (!valid()) {
    Log::warning("MeshCollider on " + node().path() + ": bad triangles or vertices; no mesh");
    return d;
  }
  if (triangles_.empty()) return d;
  d.kind = ShapeDesc::Kind::Mesh;
  d.center = center();
  // These point at the collider's own vectors, so the description must not outlive the collider,
  // and a later setMesh changes what it refers to.
  d.vertices = &vertices_;
  d.triangles = &triangles_;
  return d;
}

}  // namespace engine

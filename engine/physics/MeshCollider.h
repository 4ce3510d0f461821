#pragma once
// A static triangle mesh. It collides with bodies but never moves as part of a dynamic body.
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
  ENGINE_COMPONENT(MeshCollider)
 public:
  using BaseComponent = Collider;
  static void describe(ClassBuilder<MeshCollider>& c);

  /// m, node frame.
  const std::vector<Vector3>& vertices() const { return vertices_; }
  /// Vertex index triples.
  const std::vector<int>& triangles() const { return triangles_; }
  /// False (and a log line) for an index out of range, a count not a multiple of 3 or a
  /// non-finite vertex; the collider keeps its old mesh then.
  bool setMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
  ShapeDesc shapeDesc() const override;

 private:
  bool valid() const;
  std::vector<Vector3> vertices_;
  std::vector<int> triangles_;
};

}  // namespace engine

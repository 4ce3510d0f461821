#pragma once
// A height field: samplesX × samplesZ heights over size.x × size.z, centred on the node's origin
// like the Terrain visual, so one node can carry both with the same data.
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class TerrainCollider : public Collider {
  ENGINE_COMPONENT(TerrainCollider)
 public:
  using BaseComponent = Collider;
  static void describe(ClassBuilder<TerrainCollider>& c);

  /// m: extent along x, height of a sample of 1, extent along z.
  const Vector3& size() const { return size_; }
  int samplesX() const { return samplesX_; }
  int samplesZ() const { return samplesZ_; }
  /// Times size.y each, row by row along +z, each row along +x (index z · samplesX + x).
  const std::vector<float>& heights() const { return heights_; }
  /// False (and a log line) when the grid is smaller than 2 × 2, the heights do not fill it or a
  /// value is not finite; the collider keeps its old field then.
  bool setHeights(int samplesX, int samplesZ, std::vector<float> heights, const Vector3& size);
  /// Height in metres of the surface at a world point's x and z, from the samples (bilinear).
  float sampleHeight(const Vector3& worldPoint) const;
  ShapeDesc shapeDesc() const override;

 private:
  bool valid() const;
  Vector3 size_{100.0f, 10.0f, 100.0f};
  int samplesX_ = 2;
  int samplesZ_ = 2;
  std::vector<float> heights_{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine

/*
 * Holds a grid of heights, offers it as a collision shape and answers height queries on it.
 * valid() is the gate for all three uses: when it fails, setHeights() rolls back, sampleHeight()
 * answers with the node's own height and shapeDesc() returns an empty description.
 */
#include "engine/physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(TerrainCollider)

void TerrainCollider::describe(ClassBuilder<TerrainCollider>& c) {
  c.field("size", &TerrainCollider::size_);
  c.field("samplesX", &TerrainCollider::samplesX_);
  c.field("samplesZ", &TerrainCollider::samplesZ_);
  c.field("heights", &TerrainCollider::heights_);
}

bool TerrainCollider::valid() const {
  if (samplesX_ < 2 || samplesZ_ < 2) return false;
  // Both counts are widened before multiplying, so a huge grid cannot overflow int and match by
  // accident.
  if (heights_.size() != static_cast<std::size_t>(samplesX_) * static_cast<std::size_t>(samplesZ_)) return false;
  if (!size_.isFinite() || size_.x <= 0.0f || size_.z <= 0.0f || size_.y < 0.0f) return false;
  return std::all_of(heights_.begin(), heights_.end(), [](float h) { return std::isfinite(h); });
}

bool TerrainCollider::setHeights(int samplesX, int samplesZ, std::vector<float> heights, const Vector3& size) {
  // The new values go into the members so that valid() can judge them, while the parameters keep
  // the old ones for the rollback below.
  std::swap(samplesX_, samplesX);
  std::swap(samplesZ_, samplesZ);
  std::swap(heights_, heights);
  Vector3 oldSize = size_;
  size_ = size;
  if (!valid()) {
    Log::warning("TerrainCollider on " + node().path() +
                 ": needs at least 2 x 2 samples, one finite height per sample and a positive size; ignored");
    samplesX_ = samplesX;
    samplesZ_ = samplesZ;
    heights_ = std::move(heights);
    size_ = oldSize;
    return false;
  }
  shapeChanged();
  return true;
}

float TerrainCollider::sampleHeight(const Vector3& worldPoint) const {
  if (!valid()) return node().transform().position().y;
  const Vector3 local = node().transform().inverseTransformPoint(worldPoint);
  // With size.x 100 and 5 samples, local x 20 gives 0.7 * 4 = 2.8: cell 2, 0.8 of the way to
  // sample 3. Points outside are clamped to the edge.
  const float fx = std::clamp(local.x / size_.x + 0.5f, 0.0f, 1.0f) * static_cast<float>(samplesX_ - 1);
  const float fz = std::clamp(local.z / size_.z + 0.5f, 0.0f, 1.0f) * static_cast<float>(samplesZ_ - 1);
  // Stopping at the last cell keeps x0 + 1 inside the grid: on the far edge of 5 samples, fx 4
  // gives x0 3 and tx 1.
  const int x0 = std::min(static_cast<int>(fx), samplesX_ - 2);
  const int z0 = std::min(static_cast<int>(fz), samplesZ_ - 2);
  const float tx = fx - static_cast<float>(x0);
  const float tz = fz - static_cast<float>(z0);
  auto at = [&](int x, int z) { return heights_[static_cast<std::size_t>(z * samplesX_ + x)]; };
  const float h = (at(x0, z0) * (1 - tx) + at(x0 + 1, z0) * tx) * (1 - tz) +
                  (at(x0, z0 + 1) * (1 - tx) + at(x0 + 1, z0 + 1) * tx) * tz;
  return node().transform().transformPoint(Vector3(local.x, h * size_.y, local.z)).y;
}

ShapeDesc TerrainCollider::shapeDesc() const {
  ShapeDesc d;
  if (!valid()) {
    Log::warning("TerrainCollider on " + node().path() + ": " + std::to_string(heights_.size()) + " heights for " +
                 std::to_string(samplesX_) + " x " + std::to_string(samplesZ_) + " samples; no terrain");
    return d;
  }
  d.kind = ShapeDesc::Kind::HeightField;
  d.center = center();
  d.samplesX = samplesX_;
  d.samplesZ = samplesZ_;
  d.size = size_;
  // This points at the member vector itself, so the description must not be read after the
  // collider is gone.
  d.heights = &heights_;
  return d;
}

}  // namespace engine

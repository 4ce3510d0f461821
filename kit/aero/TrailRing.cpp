/*
 * Keeps a trail as a ring of points that persists between calls. Each step writes the head slot,
 * then walks back through older slots, drifting the newest unbroken run of emitted points, and
 * finally copies that run, less one point, to the line renderer.
 */
#include "kit/aero/TrailRing.h"

namespace kit {

using engine::Vector3;

int TrailRing::step(GTrailFields& t, bool advance, bool emits, const Vector3& nodePosition, const TrailDrift& d,
                    float& propwash) {
  constexpr int n = GTrailTypes::kLinePoints;
  if (static_cast<int>(t.linePoints.size()) != n || static_cast<int>(t.linePointsEnabled.size()) != n) {
    t.lineVertices = 0;
    return 0;  // never prepared: nothing to advance
  }
  if (t.linePoint < 0 || t.linePoint >= n) t.linePoint = 0;
  if (advance && ++t.linePoint > n - 1) t.linePoint = 0;
  const int head = t.linePoint;
  // Without an advance the same slot is written again, so the newest point stays at the node.
  t.linePoints[static_cast<std::size_t>(head)] = emits ? nodePosition : Vector3{};
  t.linePointsEnabled[static_cast<std::size_t>(head)] = emits;

  int k = 0;
  int newest = head - 1;
  for (int visited = 0, i = head; visited < n; ++visited, i = i == 0 ? n - 1 : i - 1) {
    const auto slot = static_cast<std::size_t>(i);
    if (!t.linePointsEnabled[slot]) {
      // Disabled slots before the run are skipped; the first gap after it ends the walk, leaving
      // older runs undrifted and undrawn.
      if (k > 0) break;
      newest = i - 1;
      continue;
    }
    Vector3& p = t.linePoints[slot];
    p += d.wind;
    if (i != head) {
      p += d.extra;
      for (int w = 0; w < d.washCount; ++w) {
        const TrailWash& src = d.wash[w];
        const float m = (p - src.position).magnitude();
        const float r = src.radius;
        if (m < r * d.simulationScale) {
          const float speed = src.speed * d.simulationScale;
          propwash = speed;
          p -= d.forward * (speed * d.fixedDeltaTime * (r - m) * (r - m) / (r * r));
        }
      }
    }
    ++k;
  }

  const int vertices = k >= 2 ? k - 1 : 0;
  t.lineVertices = vertices;
  if (engine::LineRenderer* line = t.lineRenderer.get()) {
    line->setPositionCount(vertices);
    for (int j = 0; j < vertices; ++j) {
      // The added n keeps the index positive: newest 0 with j 1 gives slot n - 1.
      const int s = ((newest - j) % n + n) % n;
      line->setPosition(j, t.linePoints[static_cast<std::size_t>(s)]);
    }
  }
  return k;
}

}  // namespace kit

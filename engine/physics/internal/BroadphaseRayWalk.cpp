#include "engine/physics/internal/BroadphaseRayWalk.h"

#include <vector>

namespace engine::physics_detail {

// btRayAabb2 with the ray's values held in registers and the box read in place: the same
// operations in the same order. Bullet first widens each box by the query's extent, zero here,
// which leaves every bit as it is. Last pushed, first visited, as in btDbvt::rayTestInternal.
void walkRay(btDbvtBroadphase& broadphase, const btVector3& from, btBroadphaseRayCallback& ray) {
  static_assert(sizeof(btDbvtAabbMm) == 2 * sizeof(btVector3), "a node's box is its two corners, min first");
  const btScalar fx = from.x(), fy = from.y(), fz = from.z();
  const btScalar ix = ray.m_rayDirectionInverse.x(), iy = ray.m_rayDirectionInverse.y(),
                 iz = ray.m_rayDirectionInverse.z();
  const btScalar lambdaMax = ray.m_lambda_max;
  // Offsets into a box's eight floats (min x y z pad, max x y z pad) of the near and far sides.
  const unsigned x0 = ray.m_signs[0] * 4, x1 = (1 - ray.m_signs[0]) * 4;
  const unsigned y0 = ray.m_signs[1] * 4 + 1, y1 = (1 - ray.m_signs[1]) * 4 + 1;
  const unsigned z0 = ray.m_signs[2] * 4 + 2, z1 = (1 - ray.m_signs[2]) * 4 + 2;
  thread_local std::vector<const btDbvtNode*> stack;
  for (const btDbvt& set : broadphase.m_sets) {
    if (!set.m_root) continue;
    stack.clear();
    stack.push_back(set.m_root);
    while (!stack.empty()) {
      const btDbvtNode* node = stack.back();
      stack.pop_back();
      const btScalar* box = node->volume.Mins().m_floats;
      btScalar tmin = (box[x0] - fx) * ix;
      btScalar tmax = (box[x1] - fx) * ix;
      const btScalar tymin = (box[y0] - fy) * iy;
      const btScalar tymax = (box[y1] - fy) * iy;
      if ((tmin > tymax) || (tymin > tmax)) continue;
      if (tymin > tmin) tmin = tymin;
      if (tymax < tmax) tmax = tymax;
      const btScalar tzmin = (box[z0] - fz) * iz;
      const btScalar tzmax = (box[z1] - fz) * iz;
      if ((tmin > tzmax) || (tzmin > tmax)) continue;
      if (tzmin > tmin) tmin = tzmin;
      if (tzmax < tmax) tmax = tzmax;
      if (!((tmin < lambdaMax) && (tmax > btScalar(0)))) continue;
      if (node->isinternal()) {
        stack.push_back(node->childs[0]);
        stack.push_back(node->childs[1]);
      } else {
        ray.process(static_cast<btBroadphaseProxy*>(node->data));
      }
    }
  }
}

}  // namespace engine::physics_detail

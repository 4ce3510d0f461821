#pragma once
// Private to engine/physics: btDbvtBroadphase::rayTest's walk of its two trees, written out here.
// Bullet's copy cost some 80 instructions a node (it widens each node's box by the query's
// extent, then tests a copy of it); the Mission's altitude gauge walks ~50 nodes every frame.
#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

/// Hands `ray` (through `ray.process`) every proxy whose box the ray from `from` crosses, as
/// `broadphase.rayTest(from, to, ray)` does: the moving set, then the still one, the same nodes in
/// the same order through the same slab test (`ray`'s inverse direction, signs and lambda_max,
/// a zero extent), so the same leaves in the same order.
void walkRay(btDbvtBroadphase& broadphase, const btVector3& from, btBroadphaseRayCallback& ray);

}  // namespace engine::physics_detail

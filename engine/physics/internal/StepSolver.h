#pragma once
// Private to engine/physics: Bullet's sequential impulse solver, with bodies that touch nothing
// left out of its pools.
#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

/// Bullet's solver sets up every awake body of a group in its pool, solves the group's contacts
/// and joints, and writes every body back: two passes over the bodies and a pool the size of the
/// group. For a body in no joint and no manifold with a point (an aircraft in flight) that comes
/// to its velocity plus its forces' and gyroscopic impulses, so such a body is set up and written
/// back at once, by Bullet's own set-up and write-back, in a pool of one. The others are solved
/// by Bullet as before, among themselves: a body outside every contact and joint takes no part in
/// solving them, and the contacts keep their order.
class StepSolver : public btSequentialImpulseConstraintSolver {
 public:
  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                      btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                      btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override;

 private:
  /// Set up and written back as Bullet's solver does a body that nothing constrains.
  void moveAlone(btRigidBody& body, const btContactSolverInfo& info);

  btAlignedObjectArray<btCollisionObject*> bound_;       // bodies in a contact or joint
  btAlignedObjectArray<btPersistentManifold*> touching_;  // manifolds with points
};

}  // namespace engine::physics_detail

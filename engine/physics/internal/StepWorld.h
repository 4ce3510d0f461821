#pragma once
// Private to engine/physics: Bullet's dynamics world with its bounding-box pass limited to what
// can have moved. Bullet refreshes the box of every object in the world on each step (and a ray
// cast after a step did it again), though nearly all of a level's colliders are static scenery
// that never moves: that pass alone was most of a headless level's time. The island pass and
// the kinematic bodies' velocity pass walk the same short list, for the same reason.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine::physics_detail {

class StepWorld : public btDiscreteDynamicsWorld {
 public:
  StepWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
            btCollisionConfiguration* config);

  /// Boxes of bodies and of objects riding on them, every time; a static object's box only after
  /// `moved` named it. In the world's own order, as Bullet's pass goes, so pairs are found in
  /// the same order as before.
  void updateAabbs() override;
  /// A static object was given a new pose (or shape) and needs its box again.
  void moved(btCollisionObject* object);

  void addCollisionObject(btCollisionObject* object, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* object) override;
  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;

  /// What may move or take part in islands (see updateAabbs), in world order.
  const std::vector<btCollisionObject*>& movers();
  /// True once after the membership changed: the island pass then walks every object once more,
  /// so that objects that joined since get their static island marks.
  bool takeMembershipChange();

 protected:
  void saveKinematicState(btScalar timeStep) override;

 private:
  /// Static and not carried by a body: its pose changes only through `moved`.
  static bool fixedInPlace(const btCollisionObject* o);
  void collectMovers();

  std::vector<btCollisionObject*> movers_;  // in world order
  std::vector<btCollisionObject*> moved_;
  bool moversStale_ = true;
  bool membershipChanged_ = true;
};

}  // namespace engine::physics_detail

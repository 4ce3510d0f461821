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

  /// Bullet's step, with its seven passes over the bodies before and after the solver done as
  /// two. A pass over thousands of bodies finds few of them still in cache from the pass before,
  /// and Bullet's predictive-contact pass works out every body's next pose once more only to drop
  /// it unless the body sweeps its motion. Each body gets the same calls in the same order as in
  /// Bullet's step. Those passes read no other body, but for the swept integration, which sees
  /// the others as in Bullet's: those before it moved, those after not yet. Sub-steps, a debug
  /// drawer, tick callbacks, actions and syncing every motion state take Bullet's own step.
  int stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) override;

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
  /// Gravity, damping, the predicted pose and the predictive contacts of each body.
  void beforeCollisions(btScalar timeStep);
  /// The integration, the sleep state and the cleared forces of each body.
  void afterSolver(btScalar timeStep);
  /// Nothing in the world that Bullet's step would treat in a way the fused passes do not.
  bool ownStepFits() const;

  std::vector<btCollisionObject*> movers_;  // in world order
  std::vector<btCollisionObject*> moved_;
  bool moversStale_ = true;
  bool membershipChanged_ = true;
};

}  // namespace engine::physics_detail

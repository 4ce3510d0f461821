/*
 * Steps a Bullet world while walking only the objects that can move, so fixed scenery costs
 * nothing until `moved` reports it. Adding or removing a member just marks the mover list stale;
 * the next use rebuilds it and raises a flag, which the island manager takes once to run Bullet's
 * full pass. A variable step handles each body once before collision detection and once after the
 * solver, with islands and solving between. The list must be current before the island pass takes
 * the flag, and saveKinematicState and updateAabbs see to that by using it earlier in the step.
 */
#include "engine/physics/internal/StepWorld.h"

#include <algorithm>
#include <new>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <LinearMath/btQuickprof.h>

namespace engine::physics_detail {

namespace {
// Bullet's island pass over the movers alone. A static or kinematic object only ever gets the
// marks "no island" (tag -1, companion -2) and a hit fraction of 1; once it has them, walking it
// again each step changes nothing. After a membership change the full pass runs once.
class MoverIslands : public btSimulationIslandManager {
 public:
  explicit MoverIslands(StepWorld& world) : world_(world) {}

  void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
    full_ = world_.takeMembershipChange();
    if (full_) {
      btSimulationIslandManager::updateActivationState(colWorld, dispatcher);
      return;
    }
    // Dense numbers for the union-find: movers dynamic, kinematic, dynamic get 0, none, 1, and two
    // elements are made. storeIslandActivationState counts the same way, so both loops must walk
    // the same list under the same test.
    int index = 0;
    for (btCollisionObject* o : world_.movers()) {
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(btScalar(1.));
    }
    initUnionFind(index);
    findUnions(dispatcher, colWorld);
  }

  void storeIslandActivationState(btCollisionWorld* colWorld) override {
    if (full_) {
      btSimulationIslandManager::storeIslandActivationState(colWorld);
      return;
    }
    int index = 0;
    for (btCollisionObject* o : world_.movers()) {
      if (!o->isStaticOrKinematicObject()) {
        // The root's number becomes the tag, so all bodies joined by contacts or joints end up
        // with one tag.
        o->setIslandTag(getUnionFind().find(index));
        // Bullet later uses this field to look the object up in the world's full array, so it
        // holds the world index and not the mover's position. With a wall at 0 and bodies at 1 and
        // 2, element 1 stores 2.
        getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
        o->setCompanionId(-1);
        ++index;
      } else {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
      }
    }
  }

 private:
  StepWorld& world_;
  // Chosen in updateActivationState and kept for storeIslandActivationState, so both halves of one
  // island pass number the elements alike.
  bool full_ = true;
};
}  // namespace

StepWorld::StepWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                     btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
  // Replaces the island manager the base made (and still owns, so frees at the end).
  m_islandManager->~btSimulationIslandManager();
  // The subclass is larger than the base manager, so it needs its own block. That block must come
  // from btAlignedAlloc, since the base destructor releases it with btAlignedFree.
  btAlignedFree(m_islandManager);
  m_islandManager = new (btAlignedAlloc(sizeof(MoverIslands), 16)) MoverIslands(*this);
}

const std::vector<btCollisionObject*>& StepWorld::movers() {
  if (moversStale_) collectMovers();
  return movers_;
}

bool StepWorld::takeMembershipChange() {
  const bool changed = membershipChanged_;
  membershipChanged_ = false;
  return changed;
}

void StepWorld::saveKinematicState(btScalar timeStep) {
  // Bullet's own walks every object for the few kinematic bodies; all bodies are movers.
  for (btCollisionObject* o : movers()) {
    btRigidBody* body = btRigidBody::upcast(o);
    if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
}

// Both flags are tested together: an object that is static and kinematic at once, or neither,
// counts as a mover.
bool StepWorld::fixedInPlace(const btCollisionObject* o) {
  // Rigid bodies move in the step (or change their compound's children in place), so they are
  // always refreshed; so are objects flagged kinematic, which follow a body's node.
  return o->getInternalType() != btCollisionObject::CO_RIGID_BODY &&
         (o->getCollisionFlags() & (btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT)) ==
             btCollisionObject::CF_STATIC_OBJECT;
}

// Removed objects may still be listed in movers_ until this runs, so nothing may read the list
// while moversStale_ is set. Many joins in a row cost one rebuild.
void StepWorld::collectMovers() {
  movers_.clear();
  for (int i = 0; i < m_collisionObjects.size(); ++i)
    if (!fixedInPlace(m_collisionObjects[i])) movers_.push_back(m_collisionObjects[i]);
  moversStale_ = false;
  membershipChanged_ = true;
}

// An object without a broadphase handle has no box to refresh, and a mover gets its box on every
// pass anyway, so neither is queued.
void StepWorld::moved(btCollisionObject* object) {
  if (fixedInPlace(object) && object->getBroadphaseHandle()) moved_.push_back(object);
}

void StepWorld::updateAabbs() {
  if (moversStale_) collectMovers();
  if (moved_.empty()) {
    for (btCollisionObject* o : movers_) updateSingleAabb(o);
    return;
  }
  auto byIndex = [](const btCollisionObject* a, const btCollisionObject* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
  };
  // World indices are unique, so sorting puts repeats side by side for std::unique. With movers at
  // 1 and 4 and moved objects 3, 0, 3, the list becomes 0, 3 and boxes are refreshed in the order
  // 0, 1, 3, 4.
  std::sort(moved_.begin(), moved_.end(), byIndex);
  moved_.erase(std::unique(moved_.begin(), moved_.end()), moved_.end());
  // Both lists are in world order: walk them together.
  std::size_t m = 0;
  for (btCollisionObject* o : movers_) {
    while (m < moved_.size() && byIndex(moved_[m], o)) updateSingleAabb(moved_[m++]);
    updateSingleAabb(o);
  }
  while (m < moved_.size()) updateSingleAabb(moved_[m++]);
  moved_.clear();
}

// Speculative restitution is ruled out because Bullet applies it in a further pass over the
// predictive contacts, which afterSolver does not make.
bool StepWorld::ownStepFits() const {
  return !m_debugDrawer && !m_internalPreTickCallback && !m_internalTickCallback && m_actions.size() == 0 &&
         !m_synchronizeAllMotionStates && !m_applySpeculativeContactRestitution;
}

int StepWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
  if (maxSubSteps != 0 || btFuzzyZero(timeStep) || !ownStepFits())
    return btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
  // Bullet's variable step, as its stepSimulation and internalSingleStepSimulation go.
  startProfiling(timeStep);
  m_fixedTimeStep = 0;
  // Motion states are extrapolated by this time; 0 hands them the stepped pose itself.
  m_localTime = m_latencyMotionStateInterpolation ? 0 : timeStep;
  saveKinematicState(timeStep);
  btDispatcherInfo& dispatchInfo = getDispatchInfo();
  dispatchInfo.m_timeStep = timeStep;
  dispatchInfo.m_stepCount = 0;
  dispatchInfo.m_debugDraw = nullptr;
  beforeCollisions(timeStep);
  performDiscreteCollisionDetection();
  calculateSimulationIslands();
  getSolverInfo().m_timeStep = timeStep;
  solveConstraints(getSolverInfo());
  afterSolver(timeStep);
#ifndef BT_NO_PROFILE
  CProfileManager::Increment_Frame_Counter();
#endif
  return 1;
}

void StepWorld::beforeCollisions(btScalar timeStep) {
  // Bullet: applyGravity, predictUnconstraintMotion, createPredictiveContacts.
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isActive()) body->applyGravity();
    if (!body->isStaticOrKinematicObject()) {
      body->applyDamping(timeStep);
      // Damping comes first because the prediction uses the velocity. The pose must be ready
      // before collision detection, where Bullet stretches a body's box to cover it when
      // continuous collision is on.
      body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
    // Without a motion threshold the predictive pass only resets the hit fraction.
    if (body->getCcdSquareMotionThreshold() != 0)
      createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
    else
      body->setHitFraction(1.f);
  }
}

void StepWorld::afterSolver(btScalar timeStep) {
  // Bullet: integrateTransforms, updateActivationState, synchronizeMotionStates, clearForces.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    integrateTransformsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
    body->updateDeactivation(timeStep);
    if (body->wantsSleeping()) {
      if (body->isStaticOrKinematicObject()) {
        body->setActivationState(ISLAND_SLEEPING);
      } else {
        // A body can only ask for sleep here. The island pass puts it to sleep once its whole
        // island asks, so a resting body stays awake beneath one still moving.
        if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
        if (body->getActivationState() == ISLAND_SLEEPING) {
          body->setAngularVelocity(btVector3(0, 0, 0));
          body->setLinearVelocity(btVector3(0, 0, 0));
        }
      }
    } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
      body->setActivationState(ACTIVE_TAG);
    }
    if (body->isActive()) synchronizeSingleMotionState(body);
    body->clearForces();
  }
}

void StepWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
  moversStale_ = true;
}

void StepWorld::removeCollisionObject(btCollisionObject* object) {
  // Dropped before the object leaves, or the next updateAabbs would sort and refresh a pointer
  // that may be dead.
  std::erase(moved_, object);
  btDiscreteDynamicsWorld::removeCollisionObject(object);
  moversStale_ = true;
}

void StepWorld::addRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::addRigidBody(body);
  moversStale_ = true;
}

void StepWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  moversStale_ = true;
}

// Rigid bodies never enter moved_, as fixedInPlace turns them away, so only the mover list needs
// remaking.
void StepWorld::removeRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::removeRigidBody(body);
  moversStale_ = true;
}

}  // namespace engine::physics_detail

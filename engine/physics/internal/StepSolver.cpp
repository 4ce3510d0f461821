#include "engine/physics/internal/StepSolver.h"

namespace engine::physics_detail {

namespace {
// Marks a body as in a contact or joint until the solver is done with it (the solver's own
// set-up overwrites the mark first thing).
constexpr int kBound = -3;

void markBound(const btCollisionObject& o) {
  if (!o.isStaticOrKinematicObject()) const_cast<btCollisionObject&>(o).setCompanionId(kBound);
}

// Bodies whose only gyroscopic term is Bullet's default, added as is to the torque impulse.
bool plainGyroscopics(const btRigidBody& body) {
  return (body.getFlags() & (BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD)) == 0;
}
}  // namespace

btScalar StepSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                const btContactSolverInfo& info, btIDebugDraw* debugDrawer, btDispatcher* dispatcher) {
  // A manifold without points adds nothing to the solve but the set-up of its bodies.
  touching_.resize(0);
  for (int i = 0; i < numManifolds; ++i) {
    btPersistentManifold* m = manifolds[i];
    if (m->getNumContacts() == 0) continue;
    touching_.push_back(m);
    markBound(*m->getBody0());
    markBound(*m->getBody1());
  }
  for (int i = 0; i < numConstraints; ++i) {
    markBound(constraints[i]->getRigidBodyA());
    markBound(constraints[i]->getRigidBodyB());
  }
  bound_.resize(0);
  for (int i = 0; i < numBodies; ++i) {
    btRigidBody* body = btRigidBody::upcast(bodies[i]);
    if (bodies[i]->getCompanionId() == kBound || !body || body->getInvMass() == 0 || !plainGyroscopics(*body))
      bound_.push_back(bodies[i]);
    else
      moveAlone(*body, info);
  }
  if (bound_.size() == 0 && touching_.size() == 0 && numConstraints == 0) return 0.f;
  return btSequentialImpulseConstraintSolver::solveGroup(bound_.size() ? &bound_[0] : nullptr, bound_.size(),
                                                         touching_.size() ? &touching_[0] : nullptr, touching_.size(),
                                                         constraints, numConstraints, info, debugDrawer, dispatcher);
}

void StepSolver::moveAlone(btRigidBody& body, const btContactSolverInfo& info) {
  // As convertBodies, then solveGroupCacheFriendlyFinish, for this body alone.
  body.setCompanionId(-1);
  m_tmpSolverBodyPool.resizeNoInitialize(0);
  const int id = getOrInitSolverBody(body, info.m_timeStep);
  if (body.getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)
    m_tmpSolverBodyPool[id].m_externalTorqueImpulse += body.computeGyroscopicImpulseImplicit_Body(info.m_timeStep);
  writeBackBodies(0, m_tmpSolverBodyPool.size(), info);
  m_tmpSolverBodyPool.resizeNoInitialize(0);
}

}  // namespace engine::physics_detail

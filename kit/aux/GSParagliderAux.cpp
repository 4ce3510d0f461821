/*
 * Each physics step computes a wing-local offset from gravity and the control outputs, moves the
 * pilot's node by it from its starting place, and applies the pilot's weight there. Start must
 * record that place first.
 */
#include "kit/aux/GSParagliderAux.h"

#include "engine/physics/Physics.h"
#include "kit/aux/AuxMath.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Vector3;

void GSParagliderAux::describe(engine::ClassBuilder<GSParagliderAux>& c) {
  c.field("moveableMassBody", &GSParagliderAux::moveableMassBody);
  c.field("moveableExtrusion", &GSParagliderAux::moveableExtrusion);
  c.field("moveableMass", &GSParagliderAux::moveableMass).within(0.0, 1e6);
}

void GSParagliderAux::Start() {
  aux::keepVector(moveableExtrusion, 1e4f, "GSParagliderAux", "moveableExtrusion");
  aux::keepNumber(moveableMass, 0.0f, 1e6f, 0.0f, "GSParagliderAux", "moveableMass");
  if (engine::Node* body = moveableMassBody.get())
    moveableMassBodyStartPosition = transform().inverseTransformPoint(body->transform().position());
  aircraft.reset(getComponent<GAircraft>());
}

void GSParagliderAux::FixedUpdate() {
  engine::Node* body = moveableMassBody.get();
  if (!body) return;
  const engine::Transform& wing = transform();
  const Vector3 g = wing.inverseTransformDirection(Vector3::down());
  // With the default reach a level wing gives (0, -1, 0), so the pilot hangs 1 m below the
  // starting place.
  const Vector3 e = MultiplyVector3Components(moveableExtrusion, g);
  const float q = e.x * e.x + e.z * e.z;
  Vector3 c{};
  if (const GAircraft* a = aircraft.get()) {
    // An output of 0.5 is neutral. Full aileron, 1, shifts the body 3 m sideways, and the
    // quadratic term then lifts it by 0.2 * 9 = 1.8 m.
    c.x = (a->inputAilerons_output - 0.5f) * 6.0f;
    c.z = (a->inputElevator_output - 0.5f) * -4.0f;
    c.y = 0.2f * (c.x * c.x + c.z * c.z);
  }
  controlOffset = c;
  const Vector3 o{e.x + c.x, 0.4f * q + e.y + c.y, e.z + c.z};
  const Vector3 hang = wing.transformPoint(moveableMassBodyStartPosition);
  const Vector3 at = hang + wing.transformDirection(o);
  body->transform().setPosition(at);

  // The pilot's weight acts where the pilot hangs, not at the aircraft's centre of mass: far below
  // the wing it swings the wing level like a pendulum, and moved by the controls it banks it.
  if (moveableMass > 0.0f && aircraft)
    if (engine::Rigidbody* rb = aircraft->rigidbody()) {
      const Vector3 w = engine::Physics::gravity() * moveableMass;
      rb->addForceAtPosition(w, at);
      // The opposite force cancels the weight at the centre of mass, leaving only a turning
      // moment: the aircraft's total weight is unchanged.
      rb->addForceAtPosition(-w, rb->worldCenterOfMass());
    }
}

ENGINE_REGISTER_COMPONENT(GSParagliderAux)

}  // namespace kit

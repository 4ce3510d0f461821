// Inertia shaping: the rigid body's diagonal tensor redistributed over the aircraft's extents.
#include "engine/physics/Rigidbody.h"
#include "kit/core/GAircraft.h"

namespace kit {

// Reshapes the rigid body's inertia tensor from the aircraft's extents, a mass redistribution and
// a scale. The start step records the body's own tensor as the base, unless one was already set,
// and the processing step computes a new tensor from that base and writes it to the body. The
// start must run first, since the processing step tells its own last result from an outside change
// by comparing against the recorded value.
void GAircraft::StartKinetics() {
  if (kineticsInertiaTensor != engine::Vector3::zero()) return;  // a designer-set tensor stays in force
  engine::Rigidbody* rb = rigidbody();
  if (!rb) return;
  kineticsInertiaTensor_original = rb->inertiaTensor();
  kineticsInertiaTensor_lastValue = kineticsInertiaTensor_original;
  kineticsInertiaTensor = kineticsInertiaTensor_original;
}

void GAircraft::ProcessKinetics() {
  const float dx = body_max_x - body_min_x, dy = body_max_y - body_min_y, dz = body_max_z - body_min_z;
  tmp_x2 = dx * dx;
  tmp_y2 = dy * dy;
  tmp_z2 = dz * dz;
  // Equality means nobody has changed the tensor since it was last written here. A different value
  // is taken as set from outside and becomes the base itself.
  const bool kitOwned = kineticsInertiaTensor == kineticsInertiaTensor_lastValue;
  const engine::Vector3& b = kitOwned ? kineticsInertiaTensor_original : kineticsInertiaTensor;
  const engine::Vector3& m = kineticsMassRedistribution;
  const engine::Vector3& s = kineticsInertiaTensorScale;
  // Each axis weighs the squares of the two extents across it. With unit redistribution and scale
  // the fraction is 1 and the base is unchanged. With dy = 2, dz = 4, m.y = 2 and m.z = 1, x is
  // multiplied by (4*4 + 1*16) / (4 + 16) = 1.6.
  kineticsInertiaTensor_tmp = {
      s.x * b.x * (m.y * m.y * tmp_y2 + m.z * m.z * tmp_z2) / (tmp_y2 + tmp_z2),
      s.y * b.y * (m.z * m.z * tmp_z2 + m.x * m.x * tmp_x2) / (tmp_z2 + tmp_x2),
      s.z * b.z * (m.y * m.y * tmp_y2 + m.x * m.x * tmp_x2) / (tmp_y2 + tmp_x2),
  };
  // Both copies are stored together so that the next call finds them equal and starts again from
  // the original tensor; otherwise the scaling would compound at every step. A tensor set from
  // outside is left as it is.
  if (kitOwned) {
    kineticsInertiaTensor_lastValue = kineticsInertiaTensor_tmp;
    kineticsInertiaTensor = kineticsInertiaTensor_tmp;
  }
  if (engine::Rigidbody* rb = rigidbody()) rb->setInertiaTensor(kineticsInertiaTensor_tmp);
}

}  // namespace kit

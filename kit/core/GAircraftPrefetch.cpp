// The lines an aircraft's step reads, for StepPrefetch: gathered at the end of each start
// sequence, when the part lists and the surface records are settled.
#include <cstddef>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "kit/controls/GAircraftController.h"
#include "kit/core/GAircraft.h"

namespace kit {

namespace {
// A part node's parent link lies right before its transform, whose first two lines hold the
// pose, version and stamps a step reads.
void addPart(StepPrefetch& p, const engine::Node& n) {
  const auto* t = reinterpret_cast<const unsigned char*>(&n.transform());
  p.add(t - sizeof(void*), sizeof(void*) + 128);
}
void addChain(StepPrefetch& p, const engine::Node* n) {
  for (; n; n = n->parent()) addPart(p, *n);
}
}  // namespace

void GAircraft::collectStepLines() {
  StepPrefetch& p = stepPrefetch;
  p.clear();
  p.add(this, sizeof(GAircraft));
  p.add(&node().transform(), sizeof(engine::Transform));
  addChain(p, &node());
  if (const engine::Rigidbody* rb = rigidbody()) {
    p.add(rb, sizeof(engine::Rigidbody));
    const engine::Rigidbody::StateMemory m = rb->stateMemory();
    p.add(m.record, m.recordBytes);
    p.add(m.velocity, sizeof(engine::Vector3));
    p.add(m.angularVelocity, sizeof(engine::Vector3));
    // A frame reads the body's turn rate through its records, the aircraft's pause state, and
    // filters the rate (the first lines count most: past kFrameLines the rest are left out).
    p.addFrameLine(m.angularVelocity);
    p.addFrameLine(m.bodyLink);
    p.addFrameLine(reinterpret_cast<const unsigned char*>(rb) + sizeof(engine::Rigidbody) - 1);  // the record's address
    p.addFrameLine(this);
    p.addFrameLine(&wasPaused);
    p.addFrameLine(&body_);
    p.addFrameLine(&kineticsAngularVelocity_lastValue);
    p.addFrameLine(&kineticsAngularVelocityLimit);
  }
  if (const auto* c = getComponent<GAircraftController>()) p.add(c, sizeof(GAircraftController));
  if (liftDragModel) liftDragModel->addStepLines(p);
  for (int i = 0; i < labeled_surfacepivots_count; ++i) {
    const LabeledSurfacePivotDesc& d = labeled_surfacepivots[static_cast<std::size_t>(i)];
    p.add(&d, sizeof d);  // with the registry name the angle is stored under
    addChain(p, d.gameObject.get());
  }
  for (int i = 0; i < surfacepivots_count; ++i)
    if (const GPivot* g = surfacepivots[static_cast<std::size_t>(i)].get()) {
      p.add(static_cast<const GPivotFields*>(g), sizeof(GPivotFields));
      addChain(p, &g->node());
    }
  for (int i = 0; i < labeled_surfacedrives_count; ++i) {
    const LabeledSurfaceDriveDesc& d = labeled_surfacedrives[static_cast<std::size_t>(i)];
    p.add(&d, offsetof(GDriveFields, powerControlByPivot));
    addChain(p, d.gameObject.get());
  }
  for (int i = 0; i < surfacedrives_count; ++i)
    if (const GDrive* g = surfacedrives[static_cast<std::size_t>(i)].get()) {
      p.add(static_cast<const GDriveFields*>(g), offsetof(GDriveFields, powerControlByPivot));
      addChain(p, &g->node());
    }
  // Engine-speed markers look up their renderer among the node's components.
  for (int i = 0; i < labeled_surfacemisc_count; ++i) {
    const LabeledSurfaceMiscDesc& m = labeled_surfacemisc[static_cast<std::size_t>(i)];
    p.add(&m, sizeof m);
    if (const engine::Node* n = m.gameObject.get()) {
      p.add(n, sizeof *n);
      for (const auto& c : n->components()) p.add(c.get(), 1);
    }
  }
  p.seal();
}

}  // namespace kit

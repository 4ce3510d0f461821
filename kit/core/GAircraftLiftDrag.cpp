// The aircraft's lift-and-drag stage, its wind and vibration queries and the per-frame
// angular-velocity filter. The work itself is LiftDragModel's, over records gathered at start.
#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/time/Time.h"
#include "kit/aero/GWindBasic.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Vector3;

// Connects the aircraft to its lift-and-drag model. Describing registers the settings, and the
// start step collects one record per present surface or labeled node and sizes the wash buffer.
// Each processing step then packs body state, wind, vibration, ground distance and drive wash into
// one input, runs the model, and applies the resulting force and torque to the rigid body. The
// start must come first, as processing does nothing without a model. A separate per-frame call
// filters the angular velocity and needs just the rigid body.
void GAircraft::describeLiftnDrag(engine::ClassBuilder<GAircraft>& c) {
  c.field("globalDragMultiplier", &GAircraft::globalDragMultiplier);
  c.field("globalLiftMultiplier", &GAircraft::globalLiftMultiplier);
  c.field("globalDefaultBehaviour", &GAircraft::globalDefaultBehaviour,
          {{"default_behaviour", 0}, {"parent_behaviour", 1}, {"non_laminar_analysis", 2}, {"laminar_analysis", 3}});
  c.field("globalAnalysisLaminarEnabled", &GAircraft::globalAnalysisLaminarEnabled);
  c.field("globalAnalysisLaminarStallMultiplier", &GAircraft::globalAnalysisLaminarStallMultiplier);
  c.field("globalAnalysisLaminarStallExponent", &GAircraft::globalAnalysisLaminarStallExponent);
  std::vector<std::pair<std::string, int>> shapes;
  // The loop includes unknown and relies on the enumeration running without gaps from 0 to
  // unknown, so a new shape has to be placed before it to be registered.
  for (int i = 0; i <= static_cast<int>(TSurfaceShapeType::unknown); ++i) {
    const auto s = static_cast<TSurfaceShapeType>(i);
    std::string n = SurfaceShapes::fromTSurfaceShapeType(s);
    if (i <= 2) n += "_shape";  // the enumeration's own names: default_shape, custom_shape, parent_shape
    shapes.emplace_back(n, i);
  }
  c.field("globalShapeDefaultSurface", &GAircraft::globalShapeDefaultSurface, shapes);
  c.field("globalShapeDefaultSurfaceParameter", &GAircraft::globalShapeDefaultSurfaceParameter);
  c.field("globalDefaultLaminarLimitAngle", &GAircraft::globalDefaultLaminarLimitAngle);
  c.field("globalDefaultTurbulentLimitAngle", &GAircraft::globalDefaultTurbulentLimitAngle);
  c.field("globalDefaultStallLimitAngle", &GAircraft::globalDefaultStallLimitAngle);
  c.field("kineticsSurfaceMethod", &GAircraft::kineticsSurfaceMethod,
          {{"rigidbodyGetPointVelocity", 0}, {"rigidbodyGetPointVelocityWithPropwash", 1}, {"deltaFiltered", 2},
           {"deltaFilteredWithPropwash", 3}});
  c.field("kineticsSurfaceDeltaFilter", &GAircraft::kineticsSurfaceDeltaFilter);
  c.field("kineticsPropwashLimit", &GAircraft::kineticsPropwashLimit);
  c.field("kineticsPropwashMultiplier", &GAircraft::kineticsPropwashMultiplier);
  c.field("kineticsFiltersEnabled", &GAircraft::kineticsFiltersEnabled);
  c.field("kineticsDragFilter", &GAircraft::kineticsDragFilter);
  c.field("kineticsLiftFilter", &GAircraft::kineticsLiftFilter);
  c.field("kineticsDragForceByMassUnitLimit", &GAircraft::kineticsDragForceByMassUnitLimit);
  c.field("kineticsLiftForceByMassUnitLimit", &GAircraft::kineticsLiftForceByMassUnitLimit);
  c.field("kineticsGroundEffect", &GAircraft::kineticsGroundEffect,
          {{"none", 0}, {"airplane", 1}, {"airplanesoft", 2}, {"airplanesoft2", 3}, {"helicopter", 4},
           {"helicoptersoft", 5}, {"hovercraft", 6}});
  c.field("kineticsGroundEffectLayermask", &GAircraft::kineticsGroundEffectLayermask);
  c.field("kineticsGroundEffectProbeMinDistance", &GAircraft::kineticsGroundEffectProbeMinDistance);
  c.field("kineticsGroundEffectProbeMaxDistance", &GAircraft::kineticsGroundEffectProbeMaxDistance);
  c.field("kineticsGroundEffectMaxValue", &GAircraft::kineticsGroundEffectMaxValue);
  c.field("kineticsGroundEffectCoeficient", &GAircraft::kineticsGroundEffectCoeficient);
  c.field("kineticsGroundEffectCoeficientDistance", &GAircraft::kineticsGroundEffectCoeficientDistance);
  c.field("kineticsAngularVelocityFilter", &GAircraft::kineticsAngularVelocityFilter);
  c.field("kineticsAngularVelocityLimit", &GAircraft::kineticsAngularVelocityLimit);
  // The ranges tie the vibrator and subvibrator counts to the kit's fixed maxima; a new count
  // field needs the same bound.
  c.field("vibratorCount", &GAircraft::vibratorCount).within(0, kMaxVibrators);
  c.field("vibratorDefault_subvibratorCount", &GAircraft::vibratorDefault_subvibratorCount).within(0, kMaxSubvibrators);
  c.field("vibrator0_subvibratorCount", &GAircraft::vibrator0_subvibratorCount).within(0, kMaxSubvibrators);
  c.field("vibrator1_subvibratorCount", &GAircraft::vibrator1_subvibratorCount).within(0, kMaxSubvibrators);
  c.field("vibrator2_subvibratorCount", &GAircraft::vibrator2_subvibratorCount).within(0, kMaxSubvibrators);
  c.field("vibrator3_subvibratorCount", &GAircraft::vibrator3_subvibratorCount).within(0, kMaxSubvibrators);
}

// The model is created once and kept, but its records are cleared on every start, so starting
// again does not add the same surfaces twice.
void GAircraft::StartLiftnDrag() {
  if (!liftDragModel) liftDragModel = std::make_unique<LiftDragModel>();
  LiftDragModel& m = *liftDragModel;
  m.clear();
  // Empty slots are skipped here and in the labeled loop, so record positions in the model need
  // not match the array indices.
  for (int i = 0; i < surfaces_count; ++i)
    if (GSurface* s = surfaces[static_cast<std::size_t>(i)].get()) m.add(*s, s->node(), *s, *this);
  for (int i = 0; i < labeled_surfaces_count; ++i) {
    LabeledSurfaceDesc& d = labeled_surfaces[static_cast<std::size_t>(i)];
    if (engine::Node* n = d.gameObject.get()) m.add(d, *n, *n, *this);
  }
  // The buffer gets its full size now, which lets the processing step fill it without allocating
  // and keeps its data pointer stable.
  liftDragWash.assign(static_cast<std::size_t>(labeled_surfacedrives_maxcount), WashSource{});
  AircraftVibration::prepare();
}

void GAircraft::ProcessLiftnDrag() {
  engine::Rigidbody* rb = rigidbody();
  if (!rb || !liftDragModel) return;
  const engine::Transform& t = transform();
  LiftDragStep in;
  in.aircraftPosition = t.position();
  in.aircraftForward = t.forward();
  in.bodyVelocity = rb->velocity();
  in.bodyAngularVelocity = rb->angularVelocity();
  in.worldCenterOfMass = rb->worldCenterOfMass();
  in.bodyMass = rb->mass();
  in.height = height;
  in.globalSimulationScale = globalSimulationScale;
  in.fixedDeltaTime = engine::Time::fixedDeltaTime();
  in.dropPointVelocity = GAircraftDropPointVelocity;
  in.simulationForcesActive = simulationForcesActive;
  in.globalApplyForceVectors = globalApplyForceVectors;
  // Holding Z sets this flag for as long as the key is down; it is read afresh at every step.
  in.forcesHeldOff = engine::Input::getKey(engine::KeyCode::Z);
  // The per-surface debug lines belong to the assembly log: nothing is written while it is off.
  in.globalDebugMore = globalDebugMore && globalDebugNodes;
  // Force lines are worked out only while something draws them.
  in.globalRenderForceVectors = globalRenderForceVectors && engine::LineRenderer::drawn();
  in.lineMaterial = &tmp_lineRenderer_material;
  // The wind is asked for once, at the aircraft's position, and that single answer goes to the
  // model with the step.
  in.wind = stepWind(in.aircraftPosition);
  in.vibration = stepVibration();

  engine::RaycastHit hit;
  // The ray starts below the centre, moved down in world space whatever the aircraft's attitude.
  // The distance counts from that start: with a minimum of 2 and ground 10 below the centre,
  // groundDistance is 8.
  const Vector3 probe = t.transformPoint(center) + Vector3{0.0f, -1.0f, 0.0f} * kineticsGroundEffectProbeMinDistance;
  in.groundHit = engine::Physics::raycast(probe, {0.0f, -1.0f, 0.0f}, hit, 1000000000.0f,
                                          kineticsGroundEffectLayermask);
  // These two values mean something only when groundHit is true, so anything that reads them must
  // test it first.
  in.groundDistance = hit.distance;
  in.groundY = hit.point.y;
  in.kineticsGroundEffectForce = kineticsGroundEffectForce;

  // Wash sources: labeled drives only, as the drives left them this step.
  int wash = 0;
  // The second condition keeps the writes inside the buffer sized at start, even if the drive
  // count has grown since.
  for (int i = 0; i < labeled_surfacedrives_count && wash < static_cast<int>(liftDragWash.size()); ++i) {
    const LabeledSurfaceDriveDesc& d = labeled_surfacedrives[static_cast<std::size_t>(i)];
    const engine::Node* n = d.gameObject.get();
    // Skipped drives leave no gap, because wash advances separately from i. If drives 0 and 2 of
    // three qualify, they fill entries 0 and 1 and the count is 2.
    if (!n || !d.bladeWashEnabled) continue;
    const engine::Transform& dt = n->transform();
    liftDragWash[static_cast<std::size_t>(wash++)] = {dt.position(), dt.right(), dt.up(), dt.forward(),
                                                       d.bladeWashSpeed};
  }
  // The model gets a pointer into the member buffer, so the buffer must not be resized during the
  // step. Entries past washCount may still hold values from earlier steps and must not be read.
  in.wash = liftDragWash.data();
  in.washCount = wash;

  if (GAircraftDropPointVelocity) speed_lastPosition = in.aircraftPosition;
  liftDragModel->step(in, *this, *this);

  // The sum of the forces at their positions, as one force and one torque about the centre of mass.
  if (appliedForce != Vector3::zero() || appliedTorque != Vector3::zero()) {
    rb->addForce(appliedForce);
    rb->addTorque(appliedTorque);
  }
}

// The filter is called on the class, not on the stored model, so it also works before the start
// step. The rate is read from the body at each call, and without a body nothing happens.
void GAircraft::ProcessLiftnDrag_in_update() {
  if (engine::Rigidbody* rb = rigidbody())
    LiftDragModel::filterAngularVelocity(rb->angularVelocity(), *this, *this);
}

}  // namespace kit

// The kit's physics step allocates nothing. This program replaces the global allocation
// functions with counting ones, builds an aircraft, and counts what 1000 steps allocate.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/content/SceneFiles.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "kit/aero/GWindBasic.h"
#include "kit/aero/LiftDrag.h"
#include "kit/aero/Vibration.h"
#include "kit/controls/GAircraftController.h"
#include "engine/input/Input.h"
#include "kit/core/GAircraft.h"
#include "tests/support/CountingAllocator.h"

namespace {

using engine::Vector3;
using testsupport::allocationsDuring;

// A control for the zero counts below: if the counting functions were not in effect, those tests
// would pass without proving anything. The lambda needs heap memory twice, once for the vector
// object and once for its 100 ints, but the check asks only for more than zero.
TEST(NoAllocation, TheCounterSeesAllocations) {
  EXPECT_GT(allocationsDuring([] { auto v = std::make_unique<std::vector<int>>(100); }), 0);
}

// Drives the lift and drag model, the wind lookup and the vibration directly, with no aircraft
// component around them. All building happens before the counted lambda, so only the repeated step
// is measured.
TEST(NoAllocation, LiftDragWindAndVibrationSteps) {
  engine::Engine engine;
  kit::GWindBasic::reset();
  engine::Node* root = engine.scene().createNode("aircraft");
  engine.scene().createNode("wind")->addComponent<kit::GWindBasic>();
  // Each element lives in its own heap block, so its address holds when this vector grows.
  // Declared before the model, the fields are also destroyed after it.
  std::vector<std::unique_ptr<kit::GSurfaceFields>> fields;
  std::vector<std::string> names(30, "surface");
  auto model = std::make_unique<kit::LiftDragModel>();
  kit::LiftDragSettings settings;
  kit::LiftDragState state;
  kit::AircraftVibration vibration;
  for (int i = 0; i < 30; ++i) {
    engine::Node* n = engine.scene().createNode("surface", root);
    // Spreads the surfaces so that no two share a place: i = 7 gives x = 2 and z = -3.5.
    n->transform().setLocalPosition({static_cast<float>(i % 5), 0.0f, -0.5f * static_cast<float>(i)});
    auto f = std::make_unique<kit::GSurfaceFields>();
    f->cachedYScale = 0.05f;
    f->surfaceDebug = false;
    f->behaviourYNegative = kit::TSurfaceBehaviourType::laminar_analysis;
    model->add(*f, *n, *n, settings);
    fields.push_back(std::move(f));
  }
  // The preparation and one full frame run ahead of the count, so whatever they allocate stays out
  // of n.
  vibration.prepare();
  engine.runFrame(0.02f);

  kit::LiftDragStep in;
  in.simulationForcesActive = true;
  in.bodyMass = 300.0f;
  float noise = 0.0f;
  const long long n = allocationsDuring([&] {
    for (int step = 0; step < 1000; ++step) {
      // No frame runs inside the loop, so the clock is moved by hand. The position below advances
      // 25 * 0.02 = 0.5 per step along z, which matches 25 units per second.
      engine.clock().realTime += 0.02;
      root->transform().setLocalPosition({0.0f, 100.0f, 25.0f * 0.02f * static_cast<float>(step)});
      in.aircraftPosition = root->transform().position();
      in.wind = kit::GWindBasic::windAt(in.aircraftPosition);
      in.vibration = vibration.vibrationGet();
      for (int id = 0; id < 16; ++id) noise += vibration.vibration(id);
      model->step(in, settings, state);
      kit::LiftDragModel::filterAngularVelocity({0.1f, 0.2f, 0.3f}, settings, state);
    }
  });
  EXPECT_EQ(n, 0) << "allocations in 1000 steps";
  EXPECT_TRUE(std::isfinite(noise));
  EXPECT_GT(state.total_surfaces, 0.0f) << "the surfaces really met the flow";
}

// Repeats the measurement on an aircraft loaded from a scene file. Only the component's own two
// updates are counted; the scene's physics step is not called here. The statics are reset at both
// ends because they outlive the local engine.
TEST(NoAllocation, TheAircraftPipelineOfASampleAircraft) {
  engine::Engine engine;
  kit::GAircraft::resetStatics();
  engine::Log::setEcho(false);
  std::string error;
  engine::Node* plane = engine::SceneFiles::instantiate(
      std::string(AIRBORNE_SOURCE_DIR) + "/content/aircraft/Trainer.json", error, nullptr, &engine.scene());
  ASSERT_NE(plane, nullptr) << error;
  plane->transform().setPosition({0.0f, 500.0f, 0.0f});
  engine.runFrame(0.02f);  // start: discovery allocates its lists here
  auto* aircraft = plane->getComponent<kit::GAircraft>();
  ASSERT_TRUE(aircraft && aircraft->assembled());
  const long long n = allocationsDuring([&] {
    for (int step = 0; step < 500; ++step) {
      engine.clock().realTime += 0.02;
      engine.clock().fixedTime += 0.02;
      aircraft->FixedUpdate();
      aircraft->Update();
    }
  });
  EXPECT_EQ(n, 0) << "allocations in 500 aircraft steps";
  kit::GAircraft::resetStatics();
}

}  // namespace

namespace {

/// A glider-like aircraft of labeled parts: wings, tail, fin, a propeller with its wash and a
/// centre of mass marker.
kit::GAircraft* assemble(engine::Scene& scene) {
  engine::Node* root = scene.createNode("aircraft");
  root->addComponent<engine::Rigidbody>()->setMass(150.0f);
  root->addComponent<engine::BoxCollider>()->setSize({0.6f, 0.6f, 5.0f});
  struct Part {
    const char* name;
    Vector3 position, scale;
  };
  // The order matters: the elevator is attached below through parts[6], so that entry must stay
  // the elevator hinge.
  const Part parts[] = {
      {"wingL_surface_laminarflow_", {-2.5f, 0, 0.4f}, {5, 0.1f, 1.2f}},
      {"wingR_surface_laminarflow_", {2.5f, 0, 0.4f}, {5, 0.1f, 1.2f}},
      {"tail_surface_shapez:plane_", {0, 0, -4}, {3, 0.06f, 0.8f}},
      {"fin_surface_debug_", {0, 0.6f, -4}, {0.06f, 1.2f, 0.8f}},
      {"prop_drive_", {0, 0, 2.6f}, {1, 1, 1}},
      {"cg_center_", {0, 0, 0}, {1, 1, 1}},
      {"elevHinge_pivot_axis1:celevator_axis1min:-20_axis1max:20_", {0, 0, -4.4f}, {1, 1, 1}},
      {"rudderHinge_pivot_up_axis1:rudder_axis1min:-20_axis1max:20_axis2:altimeter_", {0, 0.6f, -4.4f}, {1, 1, 1}},
  };
  for (const Part& p : parts) {
    engine::Node* n = scene.createNode(p.name, root);
    n->transform().setLocalPosition(p.position);
    n->transform().setLocalScale(p.scale);
  }
  // The elevator is a child of its hinge, so its offset is relative to it: z = -4.4 - 0.2 = -4.6
  // from the aircraft's root.
  engine::Node* elevator = scene.createNode("elevator_surface_", root->findChild(parts[6].name));
  elevator->transform().setLocalPosition({0, 0, -0.2f});
  elevator->transform().setLocalScale({3, 0.04f, 0.4f});
  root->addComponent<kit::GAircraftController>()->type =
      kit::GAircraftController::TAircraftControllerType::airplane_autolevel;
  auto* a = root->addComponent<kit::GAircraft>();
  a->globalDebugNodes = false;
  a->globalDebugMore = false;  // diagnostics write text lines; they are a debugging aid
  return a;
}

}  // namespace

TEST(NoAllocation, AssembledAircraftPhysicsSteps) {
  engine::Engine engine;
  engine.clock().fixedDeltaTime = 0.02f;
  kit::GWindBasic::reset();
  kit::GAircraft::resetStatics();
  engine.scene().createNode("wind")->addComponent<kit::GWindBasic>();
  kit::GAircraft* a = assemble(engine.scene());
  // A frame of zero length starts the components without advancing time; the asserts after it
  // confirm that the parts were found before anything is stepped.
  engine.runFrame(0.0f);
  ASSERT_TRUE(a->assembled());
  // Four surfaces come from the parts table (two wings, tail and fin) and the fifth is the
  // elevator under its hinge. The two pivots are the hinges.
  ASSERT_EQ(a->labeled_surfaces_count, 5);
  ASSERT_EQ(a->labeled_surfacepivots_count, 2);
  auto* controller = a->getComponent<kit::GAircraftController>();
  a->placeAt(Vector3{0, 500, 0}, Vector3{}, true, 30.0f);
  // Warm up: the first steps settle the force lines and the world's own buffers.
  for (int i = 0; i < 5; ++i) engine.runFrame(0.02f);

  long long inKit = 0;
  engine::Rigidbody* rb = a->rigidbody();
  engine::Input::setAxisSource("Horizontal", 0.1f);  // the input state's own entry, made once
  // The counts nest. The outer one spans the input calls, the kit and the physics world, the inner
  // one only the two direct FixedUpdate calls. A total above zero with inKit still at zero
  // therefore points outside those two calls.
  const long long total = allocationsDuring([&] {
    for (int step = 0; step < 1000; ++step) {
      engine.clock().realTime += 0.02;
      // Keys come and go: the rudder, the throttle, the gear toggle and the trim.
      engine::Input::setKey(engine::KeyCode::E, step % 200 < 100);
      // The keys have different periods, so their combinations vary: at step 0 all four are down,
      // at step 120 only R, at step 175 none. The joint pattern would repeat after 1200 steps,
      // beyond this loop.
      engine::Input::setKey(engine::KeyCode::R, step % 300 < 150);
      engine::Input::setKey(engine::KeyCode::G, step % 400 < 20);
      engine::Input::setKey(engine::KeyCode::LeftShift, step % 50 < 2);
      // The factor runs from 1/7 to 7/7, so the axis cycles from about 0.043 up to 0.3.
      engine::Input::setAxisSource("Horizontal", 0.3f * static_cast<float>(1 + step % 7) / 7.0f);  // never 0: 0 releases the axis
      inKit += allocationsDuring([&] {
        controller->FixedUpdate();
        a->FixedUpdate();
      });
      engine.scene().stepPhysics(0.02f);
    }
    // Resetting inside the lambda puts the release of the input state under the count too, and
    // leaves no key held for later tests.
    engine::Input::reset();
  });
  EXPECT_EQ(inKit, 0) << "allocations in the kit's 1000 steps (input, controller, pivots included)";
  EXPECT_NE(a->inputRudder_output, 0.5f) << "the keys reached the channels";
  EXPECT_EQ(total, 0) << "allocations in 1000 steps with the physics world";
  // A loop that did nothing would also allocate nothing, so the remaining checks require surface
  // results, a finite velocity and a drop below the starting height of 500.
  EXPECT_GT(a->total_surfaces, 0.0f);
  EXPECT_TRUE(rb->velocity().isFinite());
  EXPECT_LT(rb->position().y, 500.0f) << "the aircraft really moved";
}

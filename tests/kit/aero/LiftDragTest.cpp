// Lift and drag of box surfaces against closed-form answers: the default plate, shapes and their
// coefficients, the face switches, laminar analysis, ground effect and the force limits.
#include <gtest/gtest.h>

#include <utility>

#include <functional>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Engine.h"
#include "kit/aero/LiftDrag.h"

using namespace kit;
using engine::Vector3;

namespace {

// Air density used in the expected values; the fixture leaves the aircraft at height 0 unless a
// test moves it.
constexpr float kRho = 1.196f;  // at sea level: 0.00055^0 = 1
// 0.5 · 1.196 · 10 = 5.98, so a force is the speed squared times area times coefficient times
// 5.98.
constexpr float kK = 0.5f * kRho * 10.0f;  // kdrag = klift with the default multipliers

// One surface on one node, driven without a whole aircraft: a test fills the settings and step
// input, calls run() and reads the forces from surf and the intermediate values from state. Tests
// about filters, motion history or live changes call model->step() themselves, because run()
// gathers the surface again and clears its forces.
struct LiftDragFixture : ::testing::Test {
  engine::Engine engine;
  std::unique_ptr<LiftDragModel> model = std::make_unique<LiftDragModel>();
  LiftDragSettings settings;
  LiftDragState state;
  LiftDragStep in;
  GSurfaceFields surf;
  engine::Node* node = nullptr;
  std::string name = "wing";

  // This method takes the flow from in.bodyVelocity, so a single step gives the full force without
  // any earlier position. The force limits grow with the body mass, so 1000 kg keeps them out of
  // the way of the closed-form values.
  LiftDragFixture() {
    settings.kineticsSurfaceMethod = TSurfaceMethod::rigidbodyGetPointVelocity;
    in.simulationForcesActive = true;
    in.bodyMass = 1000.0f;
    node = engine.scene().createNode("wing");
  }
  /// A box of the given size; the cached sizes and areas as discovery sets them.
  void box(float x, float y, float z) {
    // Scale and cached fields must agree, since no discovery runs here. Each area is the product
    // of the other two sizes: the usual 2 × 0.1 × 1 plate has A_x = 0.1, A_y = 2 and A_z = 0.2 m².
    node->transform().setLocalScale({x, y, z});
    surf.cachedXScale = x, surf.cachedYScale = y, surf.cachedZScale = z;
    surf.cachedXSurface = y * z, surf.cachedYSurface = x * z, surf.cachedZSurface = x * y;
  }
  /// One step with the surface moving at `v` (world) through still air.
  void run(const Vector3& v) {
    model->clear();
    // A failed ASSERT in a helper leaves the helper and not the calling test, which would go on
    // with the forces of an earlier step.
    ASSERT_TRUE(model->add(surf, *node, *node, settings));
    in.bodyVelocity = v;
    // The stored forces are blended with their previous values by the filters, so they start from
    // zero to keep one run from reaching into the next.
    surf.drag = surf.lift = Vector3::zero();
    model->step(in, settings, state);
  }
};

TEST_F(LiftDragFixture, DefaultPlateLiftsAlongUpFromForwardFlowOnly) {
  box(2.0f, 0.1f, 1.0f);  // thin in Y: only the Y faces are on
  run({0, 0, 10});
  // Flat along the flow: no Y-face drag; lift up * u_z² * A_z * 0.1 * klift.
  EXPECT_NEAR(surf.drag.magnitude(), 0.0f, 1e-5f);
  // 10² · 0.2 · 0.1 · 5.98 = 11.96 N. The lift uses the Z area, although it acts along the plate's
  // up.
  EXPECT_NEAR(surf.lift.y, 100.0f * 0.2f * 0.1f * kK, 1e-3f);
  EXPECT_NEAR(surf.lift.x, 0.0f, 1e-6f);
  EXPECT_NEAR(surf.lift.z, 0.0f, 1e-6f);

  // Sinking at 2 m/s: the Y− face meets the flow and pushes up with A_y = 2 m², coefficient 1.
  run({0, -2, 10});
  // 2² · 2 · 5.98 = 47.84 N, upward against the sinking motion.
  EXPECT_NEAR(surf.drag.y, 4.0f * 2.0f * kK, 1e-3f);
  // Sinking leaves the lift at 11.96 N, because this term takes the forward part of the flow and
  // not the total speed.
  EXPECT_NEAR(surf.lift.y, 100.0f * 0.2f * 0.1f * kK, 1e-3f);

  // The plate's own axes count, not the world's: rolled 90°, its up is world −X.
  node->transform().setEulerAngles({0, 0, 90});
  run({0, 0, 10});
  EXPECT_NEAR(surf.lift.x, -100.0f * 0.2f * 0.1f * kK, 1e-2f);
  EXPECT_NEAR(surf.lift.y, 0.0f, 1e-3f);
}

TEST_F(LiftDragFixture, CustomShapeCoefficientsTakeEffectOnlyOnCustomFaces) {
  box(2.0f, 0.1f, 1.0f);
  const Vector3 sink{0, -3, 0};
  run(sink);
  const float builtIn = surf.drag.y;
  // 3² · 2 · 1 · 5.98 = 107.64 N is the reference that the shape changes below are measured
  // against.
  EXPECT_NEAR(builtIn, 9.0f * 2.0f * 1.0f * kK, 1e-3f);

  surf.coefficientYDragWhenYNegativeFlow = 2.0f;
  run(sink);
  EXPECT_NEAR(surf.drag.y, builtIn, 1e-4f) << "a default face ignores its coefficient";

  // The field still holds 2 from above; turning the face custom is what makes it count, so the
  // drag doubles to 215.28 N.
  surf.shapeYNegative = TSurfaceShapeType::custom_shape;
  run(sink);
  EXPECT_NEAR(surf.drag.y, 2.0f * builtIn, 1e-3f);

  surf.shapeYNegative = TSurfaceShapeType::plane;
  run(sink);
  // The plane's 1.15 replaces the field's 2 and gives about 123.8 N.
  EXPECT_NEAR(surf.drag.y, 1.15f * builtIn, 1e-3f) << "a plane face has its table value whatever the field says";

  // Custom lift: the Y+ face's term for forward flow reads the Z− face's vertical coefficient.
  surf.shapeZNegative = TSurfaceShapeType::custom_shape;
  surf.coefficientYLiftWhenZNegativeFlow = 0.5f;
  run({0, 0, 10});
  // 10² · 0.2 · 0.5 · 5.98 = 59.8 N, five times the lift with the built-in 0.1.
  EXPECT_NEAR(surf.lift.y, 100.0f * 0.2f * 0.5f * kK, 1e-3f);
  surf.shapeZNegative = TSurfaceShapeType::plane;
  run({0, 0, 10});
  EXPECT_NEAR(surf.lift.y, 0.0f, 1e-6f) << "a plane gives no shape lift";
}

TEST_F(LiftDragFixture, ParentShapeFollowsTheAircraftsGlobalShape) {
  box(2.0f, 0.1f, 1.0f);
  surf.shapeYNegative = TSurfaceShapeType::parent_shape;
  run({0, -1, 0});
  EXPECT_NEAR(surf.drag.y, 1.15f * 2.0f * kK, 1e-4f);
  settings.globalShapeDefaultSurface = TSurfaceShapeType::sphere;
  run({0, -1, 0});
  EXPECT_NEAR(surf.drag.y, 0.47f * 2.0f * kK, 1e-4f);
}

TEST_F(LiftDragFixture, WithoutTheThinRuleEveryMovingAxisAddsItsFaceDrag) {
  box(1.0f, 2.0f, 3.0f);
  surf.surfaceEnableThin = false;
  surf.coefficientYLiftWhenZNegativeFlow = 0.0f;  // keep lift out of the picture
  // The zero lift coefficient counts only once the Z− face is custom; a default face would keep
  // its built-in lift.
  surf.shapeZNegative = TSurfaceShapeType::custom_shape;
  const Vector3 v{2, -3, 4};
  run(v);
  // −u|u| · A · kdrag per axis: A_x = 6, A_y = 3, A_z = 2.
  EXPECT_NEAR(surf.drag.x, -4.0f * 6.0f * kK, 1e-3f);
  // The sign is opposite to the motion on each axis: sinking at 3 m/s gives +9 · 3 · 5.98 = 161.46
  // N, while the forward and sideways forces come out negative.
  EXPECT_NEAR(surf.drag.y, 9.0f * 3.0f * kK, 1e-3f);
  EXPECT_NEAR(surf.drag.z, -16.0f * 2.0f * kK, 1e-3f);
  EXPECT_NEAR(surf.lift.magnitude(), 0.0f, 1e-6f);
  // Each axis counts its area once for its drag face and once for each of its two lift terms,
  // whatever their coefficients.
  EXPECT_NEAR(state.total_surfaces, 3.0f * (6.0f + 3.0f + 2.0f), 1e-5f);
}

// The thin rule switches on the faces of the one axis that is clearly the smallest. A cube has no
// such axis, so no face is on, no force is added, and the results can be compared with zero
// exactly.
TEST_F(LiftDragFixture, ACubeWithTheThinRuleHasNoForceAtAll) {
  box(1.0f, 1.0f, 1.0f);
  for (const Vector3& v : {Vector3{0, 0, 30}, Vector3{5, -7, 11}, Vector3{-20, 3, -1}}) {
    run(v);
    EXPECT_EQ(surf.drag, Vector3::zero());
    EXPECT_EQ(surf.lift, Vector3::zero());
  }
  // A tie of the two smallest sizes has no thin axis either.
  box(1.0f, 0.5f, 0.5f);
  run({3, -4, 5});
  EXPECT_EQ(surf.drag, Vector3::zero());
  // A per-face switch stays on regardless.
  surf.surfaceEnableXPositive = true;
  run({3, -4, 5});
  // Moving along +X, the X+ face meets the flow with 0.5 · 0.5 = 0.25 m²: 9 · 0.25 · 5.98 = 13.455
  // N backwards.
  EXPECT_NEAR(surf.drag.x, -9.0f * 0.25f * kK, 1e-4f);
}

TEST_F(LiftDragFixture, SpeedExponentShapesTheForceLaw) {
  box(2.0f, 0.1f, 1.0f);
  surf.coefficientExponent = 1.5f;
  run({0, -4, 0});
  // 4^1.5 = 8, so the drag is 8 · 2 · 5.98 = 95.68 N, half of what the usual square law gives.
  EXPECT_NEAR(surf.drag.y, std::pow(4.0f, 1.5f) * 2.0f * kK, 1e-3f);
}

TEST_F(LiftDragFixture, LaminarFactorFollowsTheFlowAngle) {
  box(2.0f, 0.1f, 1.0f);
  surf.behaviourYPositive = surf.behaviourYNegative = TSurfaceBehaviourType::laminar_analysis;
  // Flow exactly along the face: θ = 90°, so the factor is 0 under the default limits.
  run({0, 0, 10});
  // Y is the axis with laminar analysis, so its factor drops to 0 while the X axis keeps the
  // neutral 1.
  EXPECT_EQ(state.ProcessLiftnDragOfElement_kturbulencey, 0.0f);
  EXPECT_EQ(state.ProcessLiftnDragOfElement_kturbulencex, 1.0f);
  EXPECT_EQ(state.stall, 0.0f);

  struct Row {
    const char* what;
    float uy, uz;
    float k;
    bool stalled;
  };
  const float expo = 1.65f;
  // Between the limits of 15° and 35° the factor falls from 1 to 0. At 25° b = 0.5 and 0.5^1.65 ≈
  // 0.319, leaving about 0.68; at 34° about 0.08 is left.
  const auto kAt = [&](float deg) {
    const float b = (deg - 15.0f) / 20.0f;
    return 1.0f - std::pow(b, expo);
  };
  // The angle is measured from the face's normal, so the speed along the face is the normal speed
  // times its tangent. The two 34° rows have the same factor and differ in normal speed, 10
  // against 4 m/s, which shows that a stall needs speed as well as angle.
  const Row rows[] = {
      {"head-on: fully laminar", -10.0f, 0.0f, 1.0f, false},
      {"10°: still laminar", -10.0f, 10.0f * std::tan(10.0f * engine::Mathf::kDeg2Rad), 1.0f, false},
      {"25°: half way", -10.0f, 10.0f * std::tan(25.0f * engine::Mathf::kDeg2Rad), kAt(25.0f), false},
      {"34°, fast: stalled", -10.0f, 10.0f * std::tan(34.0f * engine::Mathf::kDeg2Rad), kAt(34.0f), true},
      {"34°, slow normal flow: not stalled", -4.0f, 4.0f * std::tan(34.0f * engine::Mathf::kDeg2Rad), kAt(34.0f), false},
      {"60°: turbulent", -10.0f, 10.0f * std::tan(60.0f * engine::Mathf::kDeg2Rad), 0.0f, true},
  };
  for (const Row& r : rows) {
    run({0, r.uy, r.uz});
    EXPECT_NEAR(state.ProcessLiftnDragOfElement_kturbulencey, r.k, 1e-3f) << r.what;
    // The drag uses the normal speed alone, scaled by the factor: at 25° it is 100 · 2 · 5.98 ·
    // 0.68, about 815 N.
    EXPECT_NEAR(surf.drag.y, r.uy * r.uy * 2.0f * kK * r.k, 1e-2f) << r.what;
    // A row without a stall follows one with a stall, so this also checks that the flag is cleared
    // between steps.
    EXPECT_EQ(state.stall > 0.0f, r.stalled) << r.what;
    EXPECT_GT(state.analysis_surfaces, 0.0f) << r.what;
  }

  settings.globalAnalysisLaminarEnabled = false;
  // The flow is about 84° off the normal, where the analysis would give 0. With the global switch
  // off, the laminar setting of the faces is passed over and the factor is 1.
  run({0, -10, 100});
  EXPECT_EQ(state.ProcessLiftnDragOfElement_kturbulencey, 1.0f);
  EXPECT_EQ(state.analysis_surfaces, 0.0f);
}

TEST_F(LiftDragFixture, ParentBehaviourTakesTheAircraftDefault) {
  box(2.0f, 0.1f, 1.0f);
  settings.globalDefaultBehaviour = TSurfaceBehaviourType::laminar_analysis;
  // The faces keep their own behaviour untouched, so the change of the factor from 0 to 1 at the
  // same 84° flow comes from the aircraft's default alone.
  run({0, -10, 100});
  EXPECT_LT(state.ProcessLiftnDragOfElement_kturbulencey, 0.01f);
  settings.globalDefaultBehaviour = TSurfaceBehaviourType::non_laminar_analysis;
  run({0, -10, 100});
  EXPECT_EQ(state.ProcessLiftnDragOfElement_kturbulencey, 1.0f);
}

// Runs each ground-effect type with a surface method and checks both ways it can act: the airplane
// and helicopter types add downward flow, which shows up as drag on the flat plate, and the soft
// types scale the lift. A row pairing a type with a method it ignores expects the plain forces.
TEST_F(LiftDragFixture, GroundEffectByTypeAndMethod) {
  box(2.0f, 0.1f, 1.0f);
  node->transform().setPosition({0, 2, 0});
  in.groundHit = true;
  in.groundDistance = 2.0f;
  in.groundY = 0.0f;
  in.kineticsGroundEffectForce = 0.5f;
  const float h = 2.0f, c = 0.01f, D = 10.0f, M = 10.0f;
  const float lift0 = 100.0f * 0.2f * 0.1f * kK;
  // h / D = 0.2 and 0.01^0.2 ≈ 0.398, so at 10 m/s the added flow is about 39.8 m/s.
  const float up1 = std::sqrt(100.0f) * M * std::pow(c, h / D);  // the airplane type's downwash, m/s
  // The helicopter type uses the given ground-effect force of 0.5 in place of the speed, which
  // leaves about 1.99 m/s.
  const float upHeli = 0.5f * M * std::pow(c, h / D);
  // (10 / 0.01)^−0.2 ≈ 0.251, times 10 gives a lift factor of about 2.51, inside the range from 1
  // to 10.
  const float soft2 = engine::Mathf::Clamp(M * std::pow(M / c, -h / D), 1.0f, M);
  struct Row {
    TGroundEffectType type;
    TSurfaceMethod method;
    float sinkAdded;  // m/s of extra downward flow seen by the plate
    float liftFactor;
  };
  const Row rows[] = {
      {TGroundEffectType::none, TSurfaceMethod::deltaFilteredWithPropwash, 0.0f, 1.0f},
      {TGroundEffectType::hovercraft, TSurfaceMethod::deltaFilteredWithPropwash, 0.0f, 1.0f},
      {TGroundEffectType::airplane, TSurfaceMethod::rigidbodyGetPointVelocity, up1, 1.0f},
      {TGroundEffectType::airplane, TSurfaceMethod::deltaFiltered, up1, 1.0f},
      {TGroundEffectType::helicopter, TSurfaceMethod::deltaFiltered, upHeli, 1.0f},
      // Soft types act only with the default method.
      {TGroundEffectType::airplanesoft, TSurfaceMethod::deltaFiltered, 0.0f, 1.0f},
      {TGroundEffectType::airplanesoft, TSurfaceMethod::rigidbodyGetPointVelocityWithPropwash, 0.0f, 1.0f},
      {TGroundEffectType::airplanesoft, TSurfaceMethod::deltaFilteredWithPropwash, 0.0f, 1.0f},  // c·D/h = 0.05 → 1
      {TGroundEffectType::airplanesoft2, TSurfaceMethod::deltaFilteredWithPropwash, 0.0f, soft2},
      {TGroundEffectType::helicoptersoft, TSurfaceMethod::deltaFilteredWithPropwash, 0.0f, soft2},
      {TGroundEffectType::helicoptersoft, TSurfaceMethod::deltaFiltered, 0.0f, 1.0f},
  };
  for (const Row& r : rows) {
    settings.kineticsGroundEffect = r.type;
    settings.kineticsSurfaceMethod = r.method;
    // Delta methods see the motion since the last position: 0.2 m forward in one step.
    surf.lastPosition = node->transform().position() - Vector3{0, 0, 0.2f};
    model->clear();
    ASSERT_TRUE(model->add(surf, *node, *node, settings));
    // The same 10 m/s as the 0.2 m of motion in a 0.02 s step, so the velocity and delta methods
    // share one expected lift.
    in.bodyVelocity = {0, 0, 10};
    surf.drag = surf.lift = Vector3::zero();
    model->step(in, settings, state);
    const auto label = ::testing::Message() << "type " << static_cast<int>(r.type) << " method " << static_cast<int>(r.method);
    EXPECT_NEAR(state.tmp_y, -r.sinkAdded, 1e-3f) << label;
    EXPECT_NEAR(surf.lift.y, lift0 * r.liftFactor, 1e-2f) << label;
    // The tolerance grows with the force: 39.8 m/s on the plate makes nearly 19,000 N, where a
    // fixed 0.001 N would be finer than float can hold.
    EXPECT_NEAR(surf.drag.y, r.sinkAdded * r.sinkAdded * 2.0f * kK, 1e-3f * (1.0f + surf.drag.y)) << label;
  }
  // Beyond the probe distance nothing acts.
  settings.kineticsGroundEffect = TGroundEffectType::airplane;
  settings.kineticsSurfaceMethod = TSurfaceMethod::rigidbodyGetPointVelocity;
  // The surface itself is still 2 m above the ground, so it is the probed distance that ends the
  // effect here.
  in.groundDistance = 25.0f;
  run({0, 0, 10});
  EXPECT_NEAR(state.tmp_y, 0.0f, 1e-6f);
  in.groundHit = false;
  run({0, 0, 10});
  // Without a hit the distance is replaced by a huge number, even though in.groundDistance still
  // holds 25.
  EXPECT_EQ(state.distanceToGround, 1000000000.0f);
}

// The lift factor is 0.1 / h held between 1 and 10. The rows cover both ends of that range and the
// two heights the division cannot serve, h = 0 and a surface below the ground.
TEST_F(LiftDragFixture, SoftGroundEffectByHeightAboveTheGround) {
  box(2.0f, 0.1f, 1.0f);
  settings.kineticsGroundEffect = TGroundEffectType::airplanesoft;
  settings.kineticsSurfaceMethod = TSurfaceMethod::deltaFilteredWithPropwash;
  in.groundHit = true;
  in.groundDistance = 1.0f;
  const float lift0 = 100.0f * 0.2f * 0.1f * kK;
  struct Row {
    float h;       // m of the surface above the probed ground
    float factor;  // of the lift
  };
  const Row rows[] = {
      {2.0f, 1.0f},    // c·D/h = 0.05: at least 1
      {0.05f, 2.0f},   // 0.1 / 0.05
      {0.001f, 10.0f}, // 100, held at M
      {0.0f, 10.0f},   // on the ground: M
      {-0.5f, 1.0f},   // below it: none
  };
  for (const Row& r : rows) {
    // The surface stays at 3 m and the ground is moved instead; h = −0.5 puts it at 3.5 m. The
    // probed distance stays 1 m throughout, so the height must come from groundY.
    in.groundY = 3.0f - r.h;
    node->transform().setPosition({0, 3, 0});
    surf.lastPosition = node->transform().position() - Vector3{0, 0, 0.2f};
    model->clear();
    ASSERT_TRUE(model->add(surf, *node, *node, settings));
    surf.drag = surf.lift = Vector3::zero();
    model->step(in, settings, state);
    // The factor is checked on its own as well as through the lift, so a failure shows whether the
    // factor or its use is wrong.
    EXPECT_NEAR(state.ProcessLiftnDragOfElement_klift, r.factor, 1e-5f) << "h " << r.h;
    EXPECT_NEAR(surf.lift.y, lift0 * r.factor, 1e-2f) << "h " << r.h;
  }
}

TEST_F(LiftDragFixture, SettingsChangedWhileFlyingAreResolvedAgain) {
  // A tuning slider, a script or damage writes the fields of a surface that is already in the
  // loop; the next step must use them, and a step with no change must give the same forces.
  box(2.0f, 0.1f, 1.0f);
  using Shape = GSurfaceFields::TSurfaceShapeType;
  for (Shape* f : {&surf.shapeXPositive, &surf.shapeXNegative, &surf.shapeYPositive, &surf.shapeYNegative,
                   &surf.shapeZPositive, &surf.shapeZNegative})
    *f = Shape::custom_shape;  // the coefficient fields count
  // The surface is gathered once for the whole test. Calling run() would gather it again and hide
  // a step that kept using old coefficients.
  ASSERT_TRUE(model->add(surf, *node, *node, settings));
  in.bodyVelocity = {0, -10, 100};
  auto stepOnce = [&] {
    surf.drag = surf.lift = Vector3::zero();
    model->step(in, settings, state);
    return std::pair{surf.drag.y, surf.lift.y};
  };
  // Both forces come to 1196 N here: 10² · 2 · 5.98 for the drag and 100² · 0.2 · 0.1 · 5.98 for
  // the lift.
  const auto [drag0, lift0] = stepOnce();
  ASSERT_GT(lift0, 0.0f);
  EXPECT_EQ(stepOnce(), (std::pair{drag0, lift0})) << "nothing changed";
  struct Row {
    const char* what;
    std::function<void()> change, undo;
    float drag, lift;  // factors of the unchanged forces
  };
  const Row rows[] = {
      {"lift coefficient doubled", [&] { surf.coefficientYLiftWhenZNegativeFlow = 0.2f; },
       [&] { surf.coefficientYLiftWhenZNegativeFlow = 0.1f; }, 1.0f, 2.0f},
      {"drag coefficient halved", [&] { surf.coefficientYDragWhenYNegativeFlow = 0.5f; },
       [&] { surf.coefficientYDragWhenYNegativeFlow = 1.0f; }, 0.5f, 1.0f},
      {"faces switched off", [&] { surf.surfaceEnablePositive = surf.surfaceEnableNegative = false; },
       [&] { surf.surfaceEnablePositive = surf.surfaceEnableNegative = true; }, 0.0f, 0.0f},
      {"the aircraft's sphere behind a parent face", [&] {
         // This case changes two things, but its undo restores just the face. The sphere may stay
         // because no other face takes the aircraft's shape, as the exact comparison after the
         // undo confirms.
         surf.shapeYNegative = Shape::parent_shape;
         settings.globalShapeDefaultSurface = TSurfaceShapeType::sphere; },
       [&] { surf.shapeYNegative = Shape::custom_shape; }, -1.0f, 1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    r.change();
    const auto [d, l] = stepOnce();
    // A negative factor marks a row whose drag must merely differ from the reference.
    if (r.drag < 0.0f) EXPECT_NE(d, drag0);  // some other coefficient
    else EXPECT_NEAR(d, drag0 * r.drag, 1e-3f * std::fabs(drag0) + 1e-6f);
    EXPECT_NEAR(l, lift0 * r.lift, 1e-3f * std::fabs(lift0) + 1e-6f);
    r.undo();
    // Exact equality is meant: after the undo the resolved values must be the same ones, not
    // merely close.
    EXPECT_EQ(stepOnce(), (std::pair{drag0, lift0})) << "back as it was";
  }
  // The exponent; the aircraft's default shape alone, with no face that takes it.
  surf.coefficientExponent = 1.0f;
  EXPECT_NEAR(stepOnce().first, drag0 / 10.0f, 1e-3f * std::fabs(drag0));  // |v|^1 instead of |v|^2, v = 10
  surf.coefficientExponent = 2.0f;
  settings.globalShapeDefaultSurface = TSurfaceShapeType::plane;
  EXPECT_EQ(stepOnce(), (std::pair{drag0, lift0}));
}

TEST_F(LiftDragFixture, ForceLimitsScaleDownWithoutDropping) {
  box(2.0f, 0.1f, 1.0f);
  in.bodyMass = 2.0f;
  settings.kineticsDragForceByMassUnitLimit = 5.0f;  // 10 N
  settings.kineticsLiftForceByMassUnitLimit = 3.0f;  // 6 N
  // Unlimited, these would be 1196 N of drag and about 107.6 N of lift, so both limits must act.
  run({0, -10, 30});
  EXPECT_NEAR(surf.drag.magnitude(), 10.0f, 1e-4f);
  EXPECT_GT(surf.drag.y, 0.0f) << "direction kept";
  EXPECT_NEAR(surf.lift.magnitude(), 6.0f, 1e-4f);

  // The filter switch also controls the limits: with it off, the full 1196 N comes back although
  // the limits are still set.
  settings.kineticsFiltersEnabled = false;
  run({0, -10, 30});
  EXPECT_NEAR(surf.drag.y, 100.0f * 2.0f * kK, 1e-2f);
  settings.kineticsFiltersEnabled = true;
  in.simulationForcesActive = false;
  run({0, -10, 30});
  EXPECT_NEAR(surf.drag.y, 100.0f * 2.0f * kK, 1e-2f) << "limits only while forces may act";
}

TEST_F(LiftDragFixture, ForcesAreStoredEvenWhenHeldOffButAppliedOnlyWhenActive) {
  box(2.0f, 0.1f, 1.0f);
  run({0, -2, 10});
  EXPECT_GT(state.appliedForce.y, 0.0f);
  // Taken while the forces act, this is the reference that the held-off cases must still
  // reproduce.
  const Vector3 stored = surf.drag + surf.lift;
  EXPECT_NEAR((state.appliedForce - stored).magnitude(), 0.0f, 1e-4f);
  struct Row {
    const char* what;
    bool active, apply, held;
  };
  // Each row changes one of the three conditions, so each is shown to stop the force by itself.
  // The applied force must read zero and not keep the value of the step before.
  for (const Row& r : {Row{"force key held", true, true, true}, Row{"apply switch off", true, false, false},
                       Row{"forces inactive", false, true, false}}) {
    in.simulationForcesActive = r.active;
    in.globalApplyForceVectors = r.apply;
    in.forcesHeldOff = r.held;
    run({0, -2, 10});
    EXPECT_EQ(state.appliedForce, Vector3::zero()) << r.what;
    EXPECT_NEAR((surf.drag + surf.lift - stored).magnitude(), 0.0f, 1e-4f) << r.what << ": values still update";
  }
}

TEST_F(LiftDragFixture, ForceOffTheCentreOfMassGivesTorque) {
  box(2.0f, 0.1f, 1.0f);
  node->transform().setPosition({0, 0, -4});  // a tail plane 4 m behind the centre of mass
  // With no forward speed there is no lift, so the whole 47.84 N is drag pushing up, and 4 m of
  // arm gives a torque of 191.36 N·m about +X.
  run({0, -2, 0});
  const Vector3 f = surf.drag + surf.lift;
  const Vector3 expected = Vector3::Cross({0, 0, -4}, f);
  EXPECT_NEAR((state.appliedTorque - expected).magnitude(), 0.0f, 1e-3f);
  EXPECT_GT(state.appliedTorque.x, 0.0f) << "a tail pushed up pitches the nose down (+X)";
}

TEST_F(LiftDragFixture, DeltaMethodMeasuresMotionSinceTheLastStep) {
  box(2.0f, 0.1f, 1.0f);
  settings.kineticsSurfaceMethod = TSurfaceMethod::deltaFiltered;
  node->transform().setPosition({0, 10, 5});
  model->clear();
  ASSERT_TRUE(model->add(surf, *node, *node, settings));
  // Set after the surface is gathered and just before the step, so the difference to the present
  // position is exactly one step of motion.
  surf.lastPosition = {0, 10.04f, 4.8f};  // moved 0.2 m forward and 0.04 m down in 0.02 s
  model->step(in, settings, state);
  EXPECT_NEAR(state.tmp_z, 10.0f, 1e-3f);
  EXPECT_NEAR(state.tmp_y, -2.0f, 1e-2f);
  // The step stores the present position as the base for the next one; otherwise the measured
  // speed would grow with each step.
  EXPECT_EQ(surf.lastPosition, node->transform().position());

  // Wind blowing from ahead adds to the flow; the vibration offset acts like more wind.
  in.wind = {0, 0, -5};
  in.vibration = {0, 0, -1};
  surf.lastPosition = {0, 10, 4.8f};
  model->step(in, settings, state);
  // 10 from the motion, 5 from the headwind and 1 from the vibration add up to 16 m/s.
  EXPECT_NEAR(state.tmp_z, 16.0f, 1e-3f);

  // A drop step has no motion history.
  in.dropPointVelocity = true;
  // Taken as motion, this jump would read as roughly 5000 m/s. The drop step gives no flow, even
  // with the wind still set, and stores the new position so that the following step starts clean.
  surf.lastPosition = {100, 100, 100};
  surf.drag = surf.lift = Vector3::zero();
  model->step(in, settings, state);
  EXPECT_EQ(state.tmp_z, 0.0f);
  EXPECT_EQ(surf.drag, Vector3::zero());
  EXPECT_EQ(surf.lastPosition, node->transform().position());
}

TEST_F(LiftDragFixture, AirThinsWithAltitude) {
  box(2.0f, 0.1f, 1.0f);
  in.aircraftPosition = {0, 6000, 0};
  in.height = 0.0f;
  run({0, 0, 10});
  // At 6000 m the exponent is 0.1 and 0.00055^0.1 ≈ 0.472, which leaves a density of about 0.565.
  EXPECT_NEAR(state.airdensity, 1.196f * std::pow(0.00055f, 0.1f), 1e-5f);
  EXPECT_NEAR(state.klift, 0.5f * state.airdensity * 10.0f, 1e-5f);
}

TEST_F(LiftDragFixture, PropellerWashAddsForwardFlow) {
  box(2.0f, 0.1f, 1.0f);
  settings.kineticsSurfaceMethod = TSurfaceMethod::rigidbodyGetPointVelocityWithPropwash;
  // The step input holds a plain pointer to this local, so it has to live through both runs.
  WashSource prop{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 40.0f};  // 1 m ahead of the surface
  in.wash = &prop;
  in.washCount = 1;
  run({0, 0, 10});
  // Behind the propeller (z = −1): q = 0.1, c = min(10, 0.25) = 0.25.
  const float w = 0.25f * 40.0f * (1.05f / 0.25f) * 0.18f;
  // 0.25 · 40 · 4.2 · 0.18 = 7.56 m/s of wash, so the surface sees 17.56 m/s in all.
  EXPECT_NEAR(state.kineticsPropwash_internal, w, 1e-4f);
  EXPECT_NEAR(state.tmp_z, 10.0f + w, 1e-3f);
  // The factor belongs to the surface, so one surface can be taken out of the wash while the
  // propeller goes on running.
  surf.propWashFactor = 0.0f;
  run({0, 0, 10});
  EXPECT_NEAR(state.tmp_z, 10.0f, 1e-4f);
}

TEST_F(LiftDragFixture, StoredForcesFollowTheirFilters) {
  box(2.0f, 0.1f, 1.0f);
  settings.kineticsDragFilter = 0.25f;
  model->clear();
  ASSERT_TRUE(model->add(surf, *node, *node, settings));
  in.bodyVelocity = {0, -2, 0};
  surf.drag = Vector3::zero();
  model->step(in, settings, state);
  const float full = 4.0f * 2.0f * kK;
  // The filter moves the stored drag a quarter of the way from 0 to 47.84 N, which is 11.96 N.
  EXPECT_NEAR(surf.drag.y, 0.25f * full, 1e-3f);
  model->step(in, settings, state);
  // The second step covers a quarter of what is left, 11.96 + 0.25 · 35.88 = 20.93 N. It needs the
  // stored value from the first step, so run(), which clears it, is not used here.
  EXPECT_NEAR(surf.drag.y, 0.25f * full + 0.75f * 0.25f * full, 1e-3f);
}

TEST_F(LiftDragFixture, DebugLineListsTheFaceTests) {
  box(2.0f, 0.1f, 1.0f);
  surf.surfaceDebug = true;
  in.globalDebugMore = true;
  // Emptied first, so that a line from an earlier step cannot satisfy the check.
  engine::Log::clear();
  run({0, -2, 10});
  // Y− drag acts; of the lift terms, Y+ with forward flow (the seventh).
  EXPECT_TRUE(engine::Log::contains("surf name(wing) flags(000100-000000100000) speed(0, -2, 10)"))
      << (engine::Log::lines().empty() ? std::string("no line") : engine::Log::lines().back().text);
}

TEST_F(LiftDragFixture, AngularVelocityCopyIsFilteredAndLimited) {
  settings.kineticsAngularVelocityFilter = 0.5f;
  LiftDragModel::filterAngularVelocity({0, 10, 0}, settings, state);
  // The limit comes before the filter: 10 is cut to 2 and then halved to 1. The other order would
  // give 5 and then 2.
  EXPECT_NEAR(state.kineticsAngularVelocity_lastValue.y, 1.0f, 1e-5f);  // half of the 2 rad/s limit
  LiftDragModel::filterAngularVelocity({0, 1, 0}, settings, state);
  // Half of the old 1 plus half of the new 1 stays at 1.
  EXPECT_NEAR(state.kineticsAngularVelocity_lastValue.y, 1.0f, 1e-5f);
}

// ---- shape tables ----

TEST(SurfaceShapes, CoefficientTable) {
  using S = TSurfaceShapeType;
  struct Row {
    S shape;
    float drag, liftH, liftV;  // with default_value 9 standing for "default"
  };
  const Row rows[] = {
      {S::default_shape, 9, 9, 9}, {S::unknown, 9, 9, 9},       {S::plane, 1.15f, 0, 0},
      {S::sphere, 0.47f, 0, 0},    {S::long_cylinder, 0.47f, 0, 0}, {S::halfsphere, 0.74f, 0, 0},
      {S::cube, 1.05f, 0, 0},      {S::wedge, 0.8f, 0, 0},      {S::naca_profile, 1.15f, 0, 0},
      {S::tsagib_profile, 1.15f, 0.08f, 0}, {S::rosner_profile, 1.15f, 0.08f, 0},
      {S::nplec_profile, 9, 0, 0}, {S::custom_shape, 5, 5, 5},
  };
  for (const Row& r : rows) {
    // The 5 is the custom coefficient and the 9 the default. Both differ from every value in the
    // table, so a result tells which source it came from.
    EXPECT_FLOAT_EQ(SurfaceShapes::dragFromTSurfaceShapeTypeV(r.shape, S::plane, 5, 9), r.drag) << static_cast<int>(r.shape);
    EXPECT_FLOAT_EQ(SurfaceShapes::liftFromTSurfaceShapeTypeH(r.shape, S::plane, 5, 9), r.liftH) << static_cast<int>(r.shape);
    EXPECT_FLOAT_EQ(SurfaceShapes::liftFromTSurfaceShapeTypeV(r.shape, S::plane, 5, 9), r.liftV) << static_cast<int>(r.shape);
  }
  EXPECT_FLOAT_EQ(SurfaceShapes::dragFromTSurfaceShapeTypeV(S::parent_shape, S::cube, 5, 9), 1.05f);
  // A parent that is itself a parent shape is not followed further; it ends at the default value.
  EXPECT_FLOAT_EQ(SurfaceShapes::dragFromTSurfaceShapeTypeV(S::parent_shape, S::parent_shape, 5, 9), 9.0f);
  EXPECT_FLOAT_EQ(SurfaceShapes::dragFromTSurfaceShapeTypeV(S::parent_shape, S::custom_shape, 5, 9), 5.0f);
}

// The longer names must be tested before the shorter ones they contain, or "halfsphere" would come
// back as a sphere. The end position counts from the start of the text to just past the match, so
// "xsphere" gives 7 although the name starts at 1.
TEST(SurfaceShapes, NamesAreTestedInOrder) {
  using S = TSurfaceShapeType;
  struct Row {
    const char* parameter;
    S expected;
    std::size_t end;
  };
  const Row rows[] = {
      {"halfsphere", S::halfsphere, 10},       // before "sphere"
      {"xsphere", S::sphere, 7},
      {"longcylinder", S::long_cylinder, 12},  // before "cylinder"
      {"npleqh", S::npleqh_profile, 6},        // before "npleq"
      {"nplec", S::nplec_profile, 5},
      {"halfstreamline", S::half_streamline, 14},
      {"defaultplane", S::default_shape, 7},   // "default" is tested first
      {"Plane", S::cube, 0},                   // case matters: nothing matched
      {"", S::cube, 0},
  };
  for (const Row& r : rows) {
    // Preset to a value no row expects, so the rows without a match prove that 0 is really
    // written.
    std::size_t end = 99;
    EXPECT_EQ(SurfaceShapes::shapeTypeFromParameterReturnEndPosition(r.parameter, S::cube, end), r.expected) << r.parameter;
    EXPECT_EQ(end, r.end) << r.parameter;
  }
  EXPECT_EQ(SurfaceShapes::toTSurfaceShapeType("nothing"), S::unknown);
  EXPECT_STREQ(SurfaceShapes::fromTSurfaceShapeType(S::default_shape), "default");
  EXPECT_STREQ(SurfaceShapes::fromTSurfaceShapeType(S::custom_shape), "custom");
  EXPECT_STREQ(SurfaceShapes::fromTSurfaceShapeType(S::parent_shape), "parent");
  EXPECT_STREQ(SurfaceShapes::fromTSurfaceShapeType(S::long_cylinder), "long_cylinder");
  EXPECT_STREQ(SurfaceShapes::fromTSurfaceShapeType(S::unknown), "unknown");
  // A number outside the enum still gets a printable name.
  EXPECT_STREQ(SurfaceShapes::fromTSurfaceShapeType(static_cast<S>(77)), "unknown");
  using B = TSurfaceBehaviourType;
  // The arguments are the surface's own behaviour, the parent's and the default. The own value
  // decides which of the other two is used, and an explicit one wins over both.
  EXPECT_EQ(SurfaceShapes::behaviourFromTSurfaceBehaviourType(B::default_behaviour, B::laminar_analysis, B::non_laminar_analysis), B::non_laminar_analysis);
  EXPECT_EQ(SurfaceShapes::behaviourFromTSurfaceBehaviourType(B::parent_behaviour, B::laminar_analysis, B::non_laminar_analysis), B::laminar_analysis);
  EXPECT_EQ(SurfaceShapes::behaviourFromTSurfaceBehaviourType(B::non_laminar_analysis, B::laminar_analysis, B::default_behaviour), B::non_laminar_analysis);
  EXPECT_TRUE(SurfaceShapes::laminarFromTSurfaceBehaviourType(B::laminar_analysis));
  EXPECT_FALSE(SurfaceShapes::laminarFromTSurfaceBehaviourType(B::non_laminar_analysis));
}

}  // namespace

TEST_F(LiftDragFixture, ForceLineShowsTheForceInTheThinAxisColour) {
  box(2.0f, 0.1f, 1.0f);
  auto* line = node->addComponent<engine::LineRenderer>();
  surf.lineRenderer.reset(line);
  engine::LineMaterial material{"", "Particles/Additive", {1.0f, 1.0f}, engine::Color::white()};
  in.globalRenderForceVectors = true;
  // The step input keeps a pointer to the local material, so the material must stay alive for both
  // steps below.
  in.lineMaterial = &material;
  node->transform().setPosition({1, 2, 3});
  model->clear();
  ASSERT_TRUE(model->add(surf, *node, *node, settings));
  EXPECT_EQ(line->positionCount(), 2) << "sized when gathered";
  in.bodyVelocity = {0, -2, 10};
  // Read before the step, which may raise the maximum.
  const float scale = state.max_magnitude;  // the line uses the scale from before this step
  model->step(in, settings, state);
  EXPECT_EQ(line->startColor, kit::kColorGreen);
  EXPECT_EQ(line->material, material);
  EXPECT_EQ(line->getPosition(0), (Vector3{1, 2, 3}));
  // A force equal to the largest seen so far is drawn 3 m long, and smaller ones in proportion.
  const Vector3 tip = Vector3{1, 2, 3} + (surf.drag + surf.lift) * (3.0f / scale);
  EXPECT_NEAR((line->getPosition(1) - tip).magnitude(), 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(line->startWidth, 0.1f);
  EXPECT_FLOAT_EQ(line->endWidth, 0.0f);

  // A turbulent thin axis shows the stall colour.
  surf.behaviourYNegative = TSurfaceBehaviourType::laminar_analysis;
  model->clear();
  ASSERT_TRUE(model->add(surf, *node, *node, settings));
  // 45° off the normal lies beyond the 35° limit, so the Y axis is fully turbulent.
  in.bodyVelocity = {0, -10, 10};
  model->step(in, settings, state);
  EXPECT_EQ(line->startColor, kit::kColorStall);
}

// The model keeps its record of a surface after the node is gone, and the step has to pass over it
// without touching the node.
TEST_F(LiftDragFixture, ASurfaceDestroyedAfterStartIsSkipped) {
  box(2.0f, 0.1f, 1.0f);
  engine::Node* other = engine.scene().createNode("other");
  // A copy with its own force fields, so the two surfaces do not write to the same place.
  GSurfaceFields second = surf;
  model->clear();
  ASSERT_TRUE(model->add(surf, *node, *node, settings));
  ASSERT_TRUE(model->add(second, *other, *other, settings));
  in.bodyVelocity = {0, -2, 0};
  model->step(in, settings, state);
  const Vector3 both = state.appliedForce;
  engine.scene().destroy(other);
  engine.runFrame(0.0f);  // destruction takes effect at the end of the frame
  model->step(in, settings, state);
  // Two equal plates gave 95.68 N together, so 47.84 N must remain.
  EXPECT_NEAR(state.appliedForce.y, both.y / 2.0f, 1e-3f);
}

TEST_F(LiftDragFixture, SurfacesOnOneAircraftFollowTheirOwnMovesInEveryBlock) {
  // Nine plates right under one turned root (two blocks of records); the step reads each one's
  // pose again only when it moved, so moving one between steps must still be seen.
  engine::Node* root = engine.scene().createNode("aircraft");
  root->transform().setPosition({1, 2, 3});
  root->transform().setEulerAngles({0, 90, 0});
  // The model keeps referring to the fields it was given. Holding each set by pointer keeps its
  // address fixed while the vector grows.
  std::vector<std::unique_ptr<GSurfaceFields>> fields;
  std::vector<engine::Node*> plates;
  model->clear();
  for (int i = 0; i < 9; ++i) {
    engine::Node* n = engine.scene().createNode("plate", root);
    n->transform().setLocalPosition({static_cast<float>(i) - 4.0f, 0.0f, 0.5f * static_cast<float>(i)});
    n->transform().setLocalScale({2.0f, 0.1f, 1.0f});
    auto f = std::make_unique<GSurfaceFields>();
    f->cachedXScale = 2.0f, f->cachedYScale = 0.1f, f->cachedZScale = 1.0f;
    // These must match the 2 × 0.1 × 1 scale set on the node, as box() does for the fixture's own
    // surface.
    f->cachedXSurface = 0.1f, f->cachedYSurface = 2.0f, f->cachedZSurface = 0.2f;
    ASSERT_TRUE(model->add(*f, *n, *n, settings));
    fields.push_back(std::move(f));
    plates.push_back(n);
  }
  in.bodyVelocity = {10, -2, 0};  // forward along the turned root's forward, and sinking
  auto stepAndCheck = [&](const char* when) {
    model->step(in, settings, state);
    for (int i = 0; i < 9; ++i) {
      const engine::Transform& t = plates[static_cast<std::size_t>(i)]->transform();
      const GSurfaceFields& f = *fields[static_cast<std::size_t>(i)];
      // The stored position must match the node's present one, which catches a plate whose pose
      // was not read again.
      EXPECT_NEAR((f.lastPosition - t.position()).magnitude(), 0.0f, 1e-4f) << when << ", plate " << i;
      ASSERT_GT(f.lift.magnitude(), 0.0f) << when << ", plate " << i;
      // The cross product of two unit vectors is zero when they are parallel, so a lift along an
      // outdated up direction would show here.
      EXPECT_NEAR(Vector3::Cross(f.lift.normalized(), t.up()).magnitude(), 0.0f, 1e-4f)
          << when << ": plate " << i << " lifts along its own up";
    }
  };
  stepAndCheck("placed");
  // The first and last plates lie in different blocks; one is turned and the other shifted, so
  // both kinds of move are covered.
  plates[0]->transform().setLocalEulerAngles({0, 0, 30});
  plates[8]->transform().setLocalPosition({0, 1, -4});
  stepAndCheck("after the first and the last plate moved");
  // Turning the root changes the world pose of all nine plates while their local values stay as
  // they were, so a check of local values alone would not notice it.
  root->transform().setEulerAngles({0, 0, 0});
  // The velocity turns with the aircraft, so the plates still meet forward flow and the lift is
  // not zero.
  in.bodyVelocity = {0, -2, 10};
  stepAndCheck("after the aircraft turned");
}

// Part discovery over small node trees: which lists a node lands in and what its labels set.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "kit/aero/GSurface.h"
#include "kit/aero/GTrail.h"
#include "kit/controls/GDrive.h"
#include "kit/core/GCenter.h"
#include "tests/kit/core/KitFixture.h"

using kit::GAircraft;
using kit::GDrive;
using kit::GPivot;
using kit::GSurface;

namespace {
// Each test gets a fresh scene from the fixture's constructor: a root node "plane" with a rigid
// body and an aircraft. The tests hang named nodes below it with add(), give some of them
// components, then call restart(), which runs the discovery and fills the aircraft's lists and
// counts. The lists say nothing about a node added later until restart() runs again, so several
// tests restart a second time after changing the tree.
struct Discovery : ::testing::Test, kittest::AircraftFixture {};
}  // namespace

// Precedence is decided for each kind of part on its own. The wing's GSurface component cancels
// only its _surface_ label, while its _pivot_ and _drive_ labels still make parts of their own.
TEST_F(Discovery, AComponentWinsOverItsKindsLabels) {
  engine::Node* wing = add("wing_surface_pivot_drive_");
  wing->addComponent<GSurface>();
  engine::Node* both = add("flap_surface_pivot_");
  restart();
  EXPECT_EQ(aircraft->surfaces_count, 1);
  EXPECT_EQ(aircraft->surfaces[0].get(), wing->getComponent<GSurface>());
  EXPECT_EQ(aircraft->labeled_surfaces_count, 1);  // only the flap
  EXPECT_EQ(aircraft->labeled_surfaces[0].gameObject.get(), both);
  EXPECT_EQ(aircraft->labeled_surfacepivots_count, 2);  // the wing's pivot label still counts
  EXPECT_EQ(aircraft->labeled_surfacedrives_count, 1);

  // With the two components added, the wing leaves the labeled lists for those kinds too: labeled
  // pivots drop from 2 to 1, the flap's, and labeled drives from 1 to 0.
  wing->addComponent<GPivot>();
  wing->addComponent<GDrive>();
  restart();
  EXPECT_EQ(aircraft->surfacepivots_count, 1);
  EXPECT_EQ(aircraft->labeled_surfacepivots_count, 1);
  EXPECT_EQ(aircraft->surfacedrives_count, 1);
  EXPECT_EQ(aircraft->labeled_surfacedrives_count, 0);
  EXPECT_TRUE(engine::Log::contains("wing_surface_pivot_drive_ has GSurface"));
  EXPECT_TRUE(engine::Log::contains("flap_surface_pivot_ has <Labeled>Pivot"));
  // The summary adds component parts and labeled parts: 1 + 1 surfaces, 1 + 1 pivots, 1 + 0
  // drives.
  EXPECT_TRUE(engine::Log::contains("GAircraft: found 2 surfaces, 2 pivots and 1 drives."));
}

TEST_F(Discovery, DepthLimitAndInactiveSubtrees) {
  engine::Node* parent = root;
  // Each new node becomes the parent of the next, so the number in a name is also its depth below
  // the aircraft: d1 hangs on the root and d12 is twelve levels down.
  for (int depth = 1; depth <= 12; ++depth) parent = add("d" + std::to_string(depth) + "_surface_", parent);
  engine::Node* off = add("off_surface_");
  add("offchild_surface_", off);
  add("offtrail_trail_", off);
  // Only the top of this branch is switched off. Its children are not deactivated themselves, yet
  // they must be skipped with it, or the surface count would exceed 11 and the trail count would
  // be 1.
  off->setActive(false);
  restart();
  // Eleven levels below the aircraft are examined; the twelfth is not.
  EXPECT_EQ(aircraft->labeled_surfaces_count, 11);
  // Slots fill from parent to child, so the last one, index 10, holds the eleventh level.
  EXPECT_EQ(aircraft->labeled_surfaces[10].gameObject->name(), "d11_surface_");
  EXPECT_EQ(aircraft->labeled_surfacetrails_count, 0);
}

TEST_F(Discovery, FullListsDropPartsButSurfacesStillWidenTheBox) {
  // Each node carries two labels and so asks for a slot in two lists of 100. Nodes s0 to s99 fill
  // both, s100 to s104 find them full. The x position equals the index, which shows in the box
  // which node was the last to count.
  for (int i = 0; i < 105; ++i) add("s" + std::to_string(i) + "_surface_camera_", nullptr, {static_cast<float>(i), 0, 0});
  restart();
  EXPECT_EQ(aircraft->labeled_surfaces_count, 100);
  EXPECT_EQ(aircraft->labeled_surfacemisc_count, 100);
  // The box reaches s104 although that surface got no slot. The limit is the node's own x, with no
  // half width added.
  EXPECT_FLOAT_EQ(aircraft->body_max_x, 104.0f);
  // A surface is logged even when its list is full, whereas a camera that finds no slot leaves no
  // line.
  EXPECT_TRUE(engine::Log::contains("s104_surface_camera_ has <Labeled>Surface"));
  EXPECT_FALSE(engine::Log::contains("s100_surface_camera_ has <Labeled>CameraPosition"));
  EXPECT_EQ(aircraft->labeled_surfaces.size(), 100u);  // the arrays never grow
}

// Cameras share one list with the engine-speed props. Sorting only permutes the slots that cameras
// already hold, here 0, 2, 3 and 4, so the prop found second stays in slot 1. Comparing with case
// would put "CAM3" and "Cam2" before "cam1".
TEST_F(Discovery, CamerasSortByNameIgnoringCaseInTheirOwnSlots) {
  add("Cam2_camera_");
  add("prop_enginelospeed_pivotId:Prop_rpmThreshold:200_");
  add("cam1_camera_");
  add("CAM3_fixedcamera_");
  add("cam1_camera_");  // equal names keep their order
  restart();
  ASSERT_EQ(aircraft->labeled_surfacemisc_count, 5);
  auto name = [&](int i) { return aircraft->labeled_surfacemisc[static_cast<std::size_t>(i)].gameObject->name(); };
  EXPECT_EQ(name(0), "cam1_camera_");
  EXPECT_EQ(name(1), "prop_enginelospeed_pivotId:Prop_rpmThreshold:200_");
  EXPECT_EQ(name(2), "cam1_camera_");
  EXPECT_EQ(name(3), "Cam2_camera_");
  EXPECT_EQ(name(4), "CAM3_fixedcamera_");
  const auto& prop = aircraft->labeled_surfacemisc[1];
  EXPECT_TRUE(prop.lospeed);
  // The id was written "Prop" in the name: values read by key come back in lower case.
  EXPECT_EQ(prop.pivotId, "prop");
  EXPECT_FLOAT_EQ(prop.rpmThreshold, 200.0f);
  // _fixedcamera_ makes the same kind of part as _camera_ and differs in the rotation flag.
  EXPECT_FALSE(aircraft->labeled_surfacemisc[4].cameraCanRotate);
  EXPECT_TRUE(aircraft->labeled_surfacemisc[3].cameraCanRotate);
}

// throttleMax follows dryForce and throttleAfterburner follows aftForce. Where one of the two is
// absent, force fills its place, and without force the other one does. So force:3 with aftForce:7
// gives 3 and 7, but aftForce:6 alone gives 6 and 6.
TEST_F(Discovery, DrivePresetsAndTheOrderOfTheThrustKeys) {
  struct Case {
    const char* name;
    float throttleMax, throttleAfterburner;
    int bladeNumber;
    GDrive::TDriveType type;
  };
  using T = GDrive::TDriveType;
  const Case cases[] = {
      {"e_engine_", 1, 1.4f, 3, T::basic},                                  // defaults
      {"e_engine_dryForce:5_", 5, 5, 3, T::basic},                          // dryForce sets both unless aftForce
      {"e_engine_aftForce:6_", 6, 6, 3, T::basic},                          // and the other way round
      {"e_engine_force:3_aftForce:7_", 3, 7, 3, T::basic},
      {"e_engine_force:3_dryForce:2_aftForce:7_", 2, 7, 3, T::basic},       // both win over force
      {"e_engine_bladeNumber:2.5_", 1, 1.4f, 2, T::basic},                  // halves go to even
      {"e_engine_bladeNumber:3.5_", 1, 1.4f, 4, T::basic},
      {"e_drive_preset:AttackHelicopter_", 12857, 12857, 4, T::rotor_basic},
      {"e_drive_preset:acrobatic_", 1, 1, 3, T::basic},
      {"e_drive_preset:attackHelicopter_type:propeller_", 12857, 12857, 4, T::propeller},
      {"e_drive_preset:acrobatic_force:9_", 9, 9, 3, T::basic},             // later keys override the preset
      {"e_drive_type:nonsense_", 1, 1.4f, 3, T::basic},
      {"e_drive_type:rotor2_", 1, 1.4f, 3, T::up_rotor2},
  };
  // The nodes are added in table order and listed in the order found, so case i is read back from
  // slot i below.
  for (const Case& c : cases) add(c.name);
  restart();
  // The count must match before the loop, because one missing drive would shift each later case
  // onto the wrong slot.
  ASSERT_EQ(aircraft->labeled_surfacedrives_count, static_cast<int>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& d = aircraft->labeled_surfacedrives[i];
    SCOPED_TRACE(cases[i].name);
    EXPECT_FLOAT_EQ(d.throttleMax, cases[i].throttleMax);
    EXPECT_FLOAT_EQ(d.throttleAfterburner, cases[i].throttleAfterburner);
    EXPECT_EQ(d.bladeNumber, cases[i].bladeNumber);
    EXPECT_EQ(d.type, cases[i].type);
  }
  // The helicopter preset's blades survive a type change, and rpms then fills the conversion ratio.
  add("h_drive_preset:attackHelicopter_type:propeller_rpms:900_overspeedYawFactorVibratorId:4.9_");
  add("r_drive_type:basicrotor_rpms:300_");  // a value holds no underscore
  add("f_drive_type:propeller2_rpms:250_power:77_pivotId:Shaft_powered:false_");
  add("c_drive_powerCollectiveControlByPivot:rotor_powerCyclicSideControlBy:rudder_");
  // This restart lists the 13 table drives again in slots 0 to 12, so the four new ones are at 13
  // to 16. Adding a row to the table moves these indexes.
  restart();
  const auto& h = aircraft->labeled_surfacedrives[13];
  EXPECT_FLOAT_EQ(h.bladeMass, 100.0f);
  EXPECT_FLOAT_EQ(h.bladeLength, 5.0f);
  // Where rpms goes depends on the drive type. For propeller it sets the conversion ratio and the
  // target stays at 700, while for basicrotor and propeller2 it sets the target, and basicrotor's
  // ratio stays at 1.
  EXPECT_FLOAT_EQ(h.throttleRpmConversionRatio, 900.0f);
  EXPECT_FLOAT_EQ(h.theoreticalTargetRpms, 700.0f);
  // An id is cut to its whole part, 4.9 to 4, unlike bladeNumber, which is rounded.
  EXPECT_EQ(h.overspeedYawFactorVibratorId, 4);
  EXPECT_EQ(h.shaftOutputPivotId, "drive1");
  EXPECT_FLOAT_EQ(aircraft->labeled_surfacedrives[14].theoreticalTargetRpms, 300.0f);
  EXPECT_FLOAT_EQ(aircraft->labeled_surfacedrives[14].throttleRpmConversionRatio, 1.0f);
  const auto& f = aircraft->labeled_surfacedrives[15];
  EXPECT_FLOAT_EQ(f.theoreticalTargetRpms, 250.0f);
  EXPECT_FLOAT_EQ(f.theoreticalEnginePower, 77.0f);
  EXPECT_EQ(f.shaftOutputPivotId, "shaft");
  EXPECT_FALSE(f.powered);
  const auto& c = aircraft->labeled_surfacedrives[16];
  // A ...ByPivot key does two things at once: it selects the pivot as the source and stores the
  // pivot's name. The controls without a key of their own, such as powerControlBy, keep the
  // default.
  EXPECT_EQ(c.powerCollectiveControlBy, GDrive::TDrivePowerControlBy::pivot);
  EXPECT_EQ(c.powerCollectiveControlByPivot, "rotor");
  EXPECT_EQ(c.powerControlBy, GDrive::TDrivePowerControlBy::defaultvalue);
  EXPECT_EQ(c.powerCyclicSideControlBy, GDrive::TDrivePowerControlBy::rudder);
}

// Axis labels come in several spellings: separate (_fwd_), after a colon (_pivot:up_) and joined
// (_pivotfwd_). The channel keys axis1 and axis2 write to ch1 and ch2.
TEST_F(Discovery, PivotAxesAndChannels) {
  add("a_pivot_fwd_right_");
  add("b_pivot:up_");
  add("c_pivotfwd_offsetup:5_rotationAroundUpOffset:6_");
  add("d_pivot_axis1:elevator_axis1min:-20_axis1max:20_");
  add("e_pivot_axis1:flap2_axis2:Ailerons_axis2mul:2_");
  add("f_pivot_ch1SourceName:flap2_min:-5_limitMax:9_");
  restart();
  ASSERT_EQ(aircraft->labeled_surfacepivots_count, 6);
  const auto* p = aircraft->labeled_surfacepivots.data();
  using Axis = GPivot::TAxisOrientation;
  using Src = GPivot::TAxisSource;
  // Both labels of this node are applied and logged, forward as well as right, and right is the
  // one that remains.
  EXPECT_EQ(p[0].rotationPivotAxis, Axis::right);
  EXPECT_EQ(p[1].rotationPivotAxis, Axis::up);
  EXPECT_EQ(p[2].rotationPivotAxis, Axis::forward);
  // offsetup and rotationAroundUpOffset set the same field, and with both present the long key's 6
  // replaces the 5.
  EXPECT_FLOAT_EQ(p[2].rotationAroundUpOffset, 6.0f);
  EXPECT_EQ(p[3].ch1Source, Src::elevator);
  EXPECT_EQ(p[3].ch1SourceName, "elevator");
  EXPECT_FLOAT_EQ(p[3].ch1PivotAngleWhenMin, -20.0f);
  EXPECT_FLOAT_EQ(p[3].ch1PivotAngleWhenMax, 20.0f);
  // A channel that the name does not mention keeps zero angles.
  EXPECT_FLOAT_EQ(p[3].ch3PivotAngleWhenMax, 0.0f);
  // "flap2" is not one of the built-in sources, so the source becomes any and the name is kept for
  // finding it. "Ailerons" is built in and is matched without regard to case.
  EXPECT_EQ(p[4].ch1Source, Src::any);
  EXPECT_EQ(p[4].ch1SourceName, "flap2");
  EXPECT_EQ(p[4].ch2Source, Src::ailerons);
  EXPECT_FLOAT_EQ(p[4].ch2PivotTurnsPerUnit, 2.0f);
  // ch1SourceName stores just the name. Unlike axis1, it does not choose a source, so the source
  // stays none.
  EXPECT_EQ(p[5].ch1Source, Src::none);
  EXPECT_EQ(p[5].ch1SourceName, "flap2");
  EXPECT_FLOAT_EQ(p[5].limitMin, -5.0f);
  EXPECT_FLOAT_EQ(p[5].limitMax, 9.0f);
  EXPECT_TRUE(engine::Log::contains("  a_pivot_fwd_right_ axis_rotation is <forward>"));
  EXPECT_TRUE(engine::Log::contains("  a_pivot_fwd_right_ axis_rotation is <right>"));
}

TEST_F(Discovery, SurfaceParametersScalesAndRenderers) {
  // One name mixes bare labels (nolift, laminarflowx, hide) with keyed values. The broad ones set
  // whole groups of fields, and the explicit keys then refine single fields.
  engine::Node* w = add("Wing_surface_id:LeftTip_nolift_laminarflowx_shape:naca_coefficientXDrag:0.3_"
                        "coefficientYLiftWhenZNegativeFlow:0.4_wash:0.5_exponent:1.5_surfaceEnableThin:false_hide_",
                        nullptr, {1, 2, 3}, {4, 0.1f, 2});
  w->addComponent<engine::MeshRenderer>();
  // A node that is no part at all: _hide_ works on its mesh renderer just the same.
  engine::Node* plain = add("plain_hide_");
  plain->addComponent<engine::MeshRenderer>();
  restart();
  ASSERT_EQ(aircraft->labeled_surfaces_count, 1);
  const auto& d = aircraft->labeled_surfaces[0];
  using Shape = GSurface::TSurfaceShapeType;
  using B = GSurface::TSurfaceBehaviourType;
  EXPECT_EQ(d.id, "lefttip");  // the exact read keeps the case, the keyed read lower-cases it again
  EXPECT_TRUE(engine::Log::contains(" id is [LeftTip]"));
  // A single shape key covers the directions together, as the log line checked at the end shows.
  EXPECT_EQ(d.shapeZNegative, Shape::naca_profile);
  EXPECT_EQ(d.shapeZNegativeParameter, "naca");
  // The x in laminarflowx limits it to that axis; y keeps the parent's behaviour.
  EXPECT_EQ(d.behaviourXPositive, B::laminar_analysis);
  EXPECT_EQ(d.behaviourYPositive, B::parent_behaviour);
  EXPECT_FLOAT_EQ(d.coefficientXDragWhenXNegativeFlow, 0.3f);
  EXPECT_FLOAT_EQ(d.coefficientYLiftWhenZNegativeFlow, 0.4f);  // explicit keys override _nolift_
  // No key names this coefficient, so the zero from _nolift_ stands.
  EXPECT_FLOAT_EQ(d.coefficientZLiftWhenYNegativeFlow, 0.0f);
  EXPECT_FLOAT_EQ(d.propWashFactor, 0.5f);
  EXPECT_FLOAT_EQ(d.coefficientExponent, 1.5f);
  EXPECT_FALSE(d.surfaceEnableThin);
  EXPECT_FLOAT_EQ(d.cachedXScale, 4.0f);
  EXPECT_NEAR(d.cachedYScale, 0.1f, 1e-6f);
  // The area facing y is the product of the other two scales, 4 × 2 = 8; the thickness of 0.1
  // plays no part.
  EXPECT_NEAR(d.cachedYSurface, 8.0f, 1e-5f);
  EXPECT_EQ(d.lastPosition, (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(d.lineRenderer.get(), w->getComponent<engine::LineRenderer>());
  EXPECT_FALSE(w->getComponent<engine::MeshRenderer>()->enabled());
  EXPECT_FALSE(plain->getComponent<engine::MeshRenderer>()->enabled());
  EXPECT_TRUE(engine::Log::contains("shape is [x+naca_profile, x-naca_profile, y+naca_profile"));
}

// Markers given by label and by component are equals in one walk, and the last one found replaces
// the earlier. The result is no average, which would have z = 0.625. It goes to the rigid body as
// well as to the aircraft's own field.
TEST_F(Discovery, TheLastCentreMarkerMovesTheCentreOfMass) {
  add("a_center_", nullptr, {0, 0, 1});
  engine::Node* b = add("b", nullptr, {0, -0.5f, 0.25f});
  b->addComponent<kit::GCenter>();
  restart();
  EXPECT_EQ(aircraft->center, (engine::Vector3{0, -0.5f, 0.25f}));
  EXPECT_EQ(body->centerOfMass(), (engine::Vector3{0, -0.5f, 0.25f}));
  EXPECT_TRUE(engine::Log::contains("b has GCenter"));
}

TEST_F(Discovery, ATrailLabelNamesAMaterialInAnyCaseWithDotsForSlashes) {
  // Materials are registered on the class, not on a renderer of this scene, so the test has to
  // reset them at its end.
  engine::LineRenderer::addMaterial({"Smoke/Thick", "Particles/Alpha Blended", {1.0f, 1.0f}, engine::Color::white()});
  struct Row {
    const char* name;
    const char* shader;  // what the line ends with
  };
  const Row rows[] = {
      {"a_trail_material:particles.alpha blended_", "Particles/Alpha Blended"},  // a shader, "." for "/"
      {"b_trail_material:smoke.thick_", "Particles/Alpha Blended"},             // a material resource
      {"c_trail_material:unlit.color_", "Unlit/Color"},
      {"d_trail_material:nosuch.thing_", "Default-Line"},  // names nothing: the line keeps its own
  };
  std::vector<engine::Node*> nodes;
  for (const Row& r : rows) nodes.push_back(add(r.name));
  restart();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    auto* line = nodes[i]->getComponent<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->material.shader, rows[i].shader);
  }
  // Rows a and b end with the same shader. Only the material's name shows that b went through the
  // registered resource.
  EXPECT_EQ(nodes[1]->getComponent<engine::LineRenderer>()->material.name, "Smoke/Thick");
  engine::LineRenderer::resetResources();
}

// A trail finds its surface by id and keeps the index: "tip" is labeled surface 0, and an id that
// matches nothing gives -1.
TEST_F(Discovery, TrailsAndTheLineRendererSwitch) {
  add("tip_surface_id:tip_");
  engine::Node* t = add("smoke_trail_width:0.2_endWidth:0.4_mode:throttle_surfaceId:tip_");
  engine::Node* g = add("comp");
  auto* gt = g->addComponent<kit::GTrail>();
  gt->surfaceId = "nothing";
  restart();
  ASSERT_EQ(aircraft->labeled_surfacetrails_count, 1);
  ASSERT_EQ(aircraft->surfacetrails_count, 1);
  const auto& d = aircraft->labeled_surfacetrails[0];
  EXPECT_FLOAT_EQ(d.startWidth, 0.2f);
  EXPECT_FLOAT_EQ(d.endWidth, 0.4f);
  EXPECT_EQ(d.mode, kit::GTrail::TTrailMode::throttle);
  EXPECT_EQ(d.surfaceId_int, 0);
  EXPECT_EQ(d.linePoints.size(), 300u);
  EXPECT_EQ(gt->surfaceId_int, -1);
  EXPECT_EQ(gt->linePointsEnabled.size(), 300u);
  auto* line = t->getComponent<engine::LineRenderer>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->material.shader, "Particles/Additive");
  // The texture repeats 300 times along the line, the same number as the trail's points.
  EXPECT_EQ(line->material.mainTextureScale, (engine::Vector2{300, 1}));
  EXPECT_FLOAT_EQ(line->endWidth, 0.4f);

  // Destruction is deferred until the flush. The old line must be gone before the restart that
  // runs with line renderers switched off.
  scene.destroy(t->getComponent<engine::LineRenderer>());
  scene.flushDestroyed();
  aircraft->initializeLineRenderers = false;
  engine::Node* w = add("w_surface_");
  restart();
  // With the switch off, trails are not listed at all, whether from a label or a component.
  // Surfaces still are, but without a line.
  EXPECT_EQ(aircraft->labeled_surfacetrails_count, 0);
  EXPECT_EQ(aircraft->surfacetrails_count, 0);
  EXPECT_EQ(w->getComponent<engine::LineRenderer>(), nullptr);
  EXPECT_FALSE(aircraft->labeled_surfaces[1].lineRenderer);
}

// The depth counts steps to a parent, and the start node itself is examined at 0. From b the
// aircraft is two steps up, so a depth of 1 stops at a.
TEST_F(Discovery, FindGAircraftWalksUpToTheDepthGiven) {
  engine::Node* a = add("a");
  engine::Node* b = add("b", a);
  EXPECT_EQ(GAircraft::findGAircraft(b, 2), aircraft);
  EXPECT_EQ(GAircraft::findGAircraft(b, 1), nullptr);
  EXPECT_EQ(GAircraft::findGAircraft(root, 0), aircraft);
  EXPECT_EQ(GAircraft::findGAircraft(nullptr, 5), nullptr);
}

// The alias classes must be found wherever their base class is looked for, and must land in the
// base's own lists.
TEST_F(Discovery, AliasClassesAreFoundAsTheirBases) {
  engine::Node* a = add("a");
  a->addComponent<kit::GSurfacePivot>();
  a->addComponent<kit::GSurfaceDrive>();
  engine::Node* t = add("t");
  t->addComponent<kit::GSurfaceTrail>();
  add("c")->addComponent<kit::GSurfaceCenter>();
  restart();
  EXPECT_EQ(aircraft->surfacepivots_count, 1);
  EXPECT_EQ(aircraft->surfacedrives_count, 1);
  EXPECT_EQ(aircraft->surfacetrails_count, 1);
  EXPECT_TRUE(engine::Log::contains("c has GCenter"));

  // This node stands outside the plane's tree, so the search from its child can reach only the
  // manager.
  engine::Node* other = scene.createNode("manager");
  other->addComponent<engine::Rigidbody>();
  auto* manager = other->addComponent<kit::GSurfaceManager>();
  EXPECT_EQ(GAircraft::findGAircraft(scene.createNode("part", other), 1), manager);
  // Their field tables are their bases'.
  EXPECT_NE(kit::GSurfacePivot::staticClass().findField("ch1SourceName"), nullptr);
  EXPECT_NE(kit::GSurfaceManager::staticClass().findField("crashType"), nullptr);
}

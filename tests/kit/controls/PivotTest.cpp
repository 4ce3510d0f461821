// Pivots: angles from one, two and three channels about each axis, their limits, the registry,
// the gauges and a surface deflected under a pivot.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "kit/controls/GPivot.h"
#include "tests/kit/core/KitFixture.h"
#include "tests/support/VectorAsserts.h"

using engine::Vector3;
using kit::GPivot;
using kit::GPivotFields;
using kit::PivotSources;
using Source = kit::GPivotTypes::TAxisSource;
using Axis = kit::GPivotTypes::TAxisOrientation;

namespace {
// A new fixture object is built for each test, so every test starts from its own aircraft and root
// node and can move them freely.
struct Pivots : ::testing::Test, kittest::AircraftFixture {};

// Fills only the first channel. The other two channels, the limits and the axis offsets keep their
// defaults, so a test sets just the fields it is about. The name matters only for a source that
// reads the registry.
GPivotFields channel1(Source s, float m, float M, float t = 1.0f, const char* name = "none") {
  GPivotFields p;
  p.ch1Source = s;
  p.ch1SourceName = name;
  p.ch1PivotAngleWhenMin = m;
  p.ch1PivotAngleWhenMax = M;
  p.ch1PivotTurnsPerUnit = t;
  return p;
}
}  // namespace

TEST_F(Pivots, AnglesBySourceAndLimits) {
  PivotSources s;
  s[Source::elevator] = 0.5f;
  s[Source::ailerons] = 0.0f;
  s[Source::rudder] = 1.0f;
  s[Source::altimeter] = 1500.0f;
  s[Source::engine] = 77.0f;
  GPivot::setAnyPivot("prop", 0.25f);
  struct Row {
    const char* what;
    GPivotFields p;
    float angle;
  };
  // Equal ends mean different things by source: the rudder with m = M = 7 stays at 7, while a
  // registry value with both ends at 0 turns freely, 0.25 giving 90 degrees.
  const Row rows[] = {
      {"centred channel", channel1(Source::elevator, -20, 20), 0.0f},
      {"channel at 0", channel1(Source::ailerons, -20, 20), -20.0f},
      {"channel at 1", channel1(Source::rudder, -20, 20), 20.0f},
      {"m = M stays at m", channel1(Source::rudder, 7, 7), 7.0f},
      {"turns per unit scale the range", channel1(Source::rudder, 0, 20, 0.5f), 10.0f},
      {"dummy", channel1(Source::dummy, 12, 40), 12.0f},
      {"none", channel1(Source::none, 12, 40), 0.0f},
      {"a number outside the table", channel1(static_cast<Source>(99), 12, 40), 0.0f},
      {"engine: the shaft angle as it is", channel1(Source::engine, 12, 40, 3.0f), 77.0f},
      {"altimeter: a turn per 1000 units", channel1(Source::altimeter, 0, 0, 0.001f), 540.0f},
      {"any, ranged", channel1(Source::any, -10, 30, 1.0f, "prop"), 0.0f},
      {"any, turning", channel1(Source::any, 0, 0, 1.0f, "prop"), 90.0f},
      {"any, never stored", channel1(Source::any, 5, 30, 1.0f, "nothing"), 5.0f},
  };
  for (const Row& r : rows) EXPECT_NEAR(GPivot::angleOf(r.p, s), r.angle, 1e-3f) << r.what;

  // Two and three channels add; the limits bound the sum.
  GPivotFields p = channel1(Source::dummy, 8, 0);
  p.ch2Source = p.ch3Source = Source::dummy;
  p.ch2PivotAngleWhenMin = p.ch3PivotAngleWhenMin = 8.0f;
  EXPECT_FLOAT_EQ(GPivot::angleOf(p, s), 24.0f);
  p.limitMin = -10.0f;
  p.limitMax = 10.0f;
  EXPECT_FLOAT_EQ(GPivot::angleOf(p, s), 10.0f);
  // With the middle channel off, the sum is 8 + 8 = 16, still cut to 10. Had the third channel
  // been dropped along with it, 8 would pass unlimited.
  p.ch2Source = Source::none;
  EXPECT_FLOAT_EQ(GPivot::angleOf(p, s), 10.0f);
  // The lower limit needs the same check: three times −8 is −24, held at −10.
  p.ch1PivotAngleWhenMin = p.ch3PivotAngleWhenMin = -8.0f;
  p.ch2Source = Source::dummy;
  p.ch2PivotAngleWhenMin = -8.0f;
  EXPECT_FLOAT_EQ(GPivot::angleOf(p, s), -10.0f);
  // A registry value that is no number counts as 0.
  GPivot::setAnyPivot("bad", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(GPivot::angleOf(channel1(Source::any, 0, 0, 1.0f, "bad"), s), 0.0f);
}

TEST_F(Pivots, EachAxisTurnsItsNodeAndPublishesTheAngle) {
  struct Row {
    Axis axis;
    Vector3 euler;
  };
  // The command of 30 is added to the offset of the chosen axis, and the other two axes keep
  // theirs: about right, 30 + 1 = 31 beside 2 and 3. Three different offsets make a swapped axis
  // show.
  const Row rows[] = {{Axis::right, {31, 2, 3}}, {Axis::up, {1, 32, 3}}, {Axis::forward, {1, 2, 33}}};
  for (const Row& r : rows) {
    engine::Node* n = add("flap");
    GPivotFields p = channel1(Source::dummy, 30, 0);
    p.id = "flapAngle";
    p.rotationPivotAxis = r.axis;
    p.rotationAroundRightOffset = 1.0f;
    p.rotationAroundUpOffset = 2.0f;
    p.rotationAroundForwardOffset = 3.0f;
    GPivot::ProcessPivot(p, *n, PivotSources{});
    testsupport::expectNear(p.localEulerAngles, r.euler);
    const engine::Quaternion want = engine::Quaternion::Euler(r.euler);
    EXPECT_LT(engine::Quaternion::Angle(n->transform().localRotation(), want), 0.01f);
    EXPECT_FLOAT_EQ(GPivot::getAnyPivot("flapAngle"), 30.0f);
  }
  // The registry: a name never stored reads 0; deletion.
  EXPECT_EQ(GPivot::getAnyPivot("never"), 0.0f);
  // Deleting reports whether the name was there, so the second call returns false. Storing
  // succeeds both for a new name and for one being overwritten.
  EXPECT_TRUE(GPivot::delAnyPivot("flapAngle"));
  EXPECT_FALSE(GPivot::delAnyPivot("flapAngle"));
  EXPECT_EQ(GPivot::getAnyPivot("flapAngle"), 0.0f);
  EXPECT_TRUE(GPivot::setAnyPivot("x", 1.0f));
  EXPECT_TRUE(GPivot::setAnyPivot("x", 2.0f));
  EXPECT_EQ(GPivot::getAnyPivot("x"), 2.0f);
}

TEST_F(Pivots, APivotAtRestLeavesItsNodeAloneButPutsBackWhatOthersTurned) {
  engine::Node* n = add("flap");
  GPivotFields p = channel1(Source::elevator, -20, 20);
  PivotSources s;
  s[Source::elevator] = 0.75f;  // 10 degrees
  GPivot::ProcessPivot(p, *n, s);
  const engine::Quaternion turned = n->transform().localRotation();
  // The transform's version changes when it is written to, so an equal number shows that no write
  // took place, which comparing rotations could not.
  const unsigned long long version = n->transform().version();
  GPivot::ProcessPivot(p, *n, s);
  EXPECT_EQ(n->transform().version(), version) << "the same angle again does not touch the node";

  struct Row {
    const char* what;
    std::function<void()> change;
    engine::Quaternion expected;
  };
  // The rows run in order on the same node, fields and sources, and each change is captured by
  // reference. The first two keep the elevator at 0.75 and must return to 10 degrees; the last
  // moves it to 1, giving −20 + 40 = 20.
  const Row rows[] = {
      {"the node turned by someone else", [&] { n->transform().setLocalRotation(engine::Quaternion::identity()); },
       turned},
      {"the angle written over by a designer", [&] { p.localEulerAngles = {45, 0, 0}; }, turned},
      {"a new command", [&] { s[Source::elevator] = 1.0f; }, engine::Quaternion::Euler({20, 0, 0})},
  };
  for (const Row& r : rows) {
    r.change();
    GPivot::ProcessPivot(p, *n, s);
    EXPECT_LT(engine::Quaternion::Angle(n->transform().localRotation(), r.expected), 0.01f) << r.what;
  }
}

TEST_F(Pivots, LabelledPivotsFollowTheChannelsAndDeflectTheirSurfaces) {
  // An elevator: a labelled pivot about its right axis, a plate under it.
  engine::Node* hinge = add("elev_pivot_axis1:elevator_axis1min:-20_axis1max:20_", nullptr, {0, 0, -3});
  engine::Node* plate = add("plate_surface_", hinge, {0, 0, -0.5f}, {2, 0.05f, 1});
  // This one follows a registry name instead of a flight channel. With 0 stored under it below, it
  // rests at its lower end, −10.
  engine::Node* chase = add("chase_pivot_axis1:celevator_axis1min:-10_axis1max:10_", nullptr, {0, 0, 2});
  GPivot* comp = add("comp")->addComponent<GPivot>();
  comp->id = "compAngle";
  comp->ch1Source = Source::throttle;
  comp->ch1PivotAngleWhenMax = 90.0f;
  restart();
  ASSERT_EQ(aircraft->labeled_surfacepivots_count, 2);
  ASSERT_EQ(aircraft->surfacepivots_count, 1);
  // With the user source the channel step only clamps what is written here, so the values set
  // below reach the pivots in the same FixedUpdate.
  aircraft->inputElevatorSource = kit::GAircraft::TAxisSource::user;
  aircraft->inputThrottleSource = kit::GAircraft::TAxisSource::user;
  aircraft->inputElevator_output = 1.0f;
  aircraft->inputThrottle_output = 0.5f;
  GPivot::setAnyPivot("celevator", 0.0f);
  aircraft->FixedUpdate();
  EXPECT_NEAR(hinge->transform().localEulerAngles().x, 20.0f, 1e-3f);
  // Both labelled pivots write to the same id, so the later one is read back: −10 from the chase
  // pivot, not 20 from the hinge.
  EXPECT_NEAR(GPivot::getAnyPivot(""), -10.0f, 1e-3f) << "labelled pivots publish under the empty id";
  EXPECT_NEAR(GPivot::getAnyPivot("compAngle"), 45.0f, 1e-3f);
  // The plate under it turned with it (a positive pitch is trailing edge up, nose down): its up
  // leans forward, so the next step's lift does too.
  EXPECT_NEAR(plate->transform().up().z, std::sin(20.0f * 3.14159265f / 180.0f), 1e-4f);
  (void)chase;

  // Bad fields fall back at start, with a note.
  kit::AssemblyTrace trace;
  // The trace is a local object behind a static pointer, so the pointer must be cleared again
  // before the test ends.
  kit::GAircraft::assemblyTrace = &trace;
  comp->limitMin = 5.0f;
  comp->limitMax = -5.0f;
  comp->ch1PivotTurnsPerUnit = std::numeric_limits<float>::infinity();
  restart();
  kit::GAircraft::assemblyTrace = nullptr;
  EXPECT_EQ(comp->ch1PivotTurnsPerUnit, 1.0f);
  int notes = 0;
  // Adds 1 for each note about this node, leaving out notes on others. The infinite turns value is
  // replaced by 1, while the crossed limits stay as written.
  for (const auto& n : trace.notes) notes += n.node == &comp->node();
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(GPivot::angleOf(*comp, kit::PivotSources{}), -5.0f) << "crossed limits: limitMax wins, as the rule goes";
}

TEST_F(Pivots, GaugesAndTheFilteredSpeed) {
  restart();
  aircraft->height = 100.0f;
  root->transform().setPosition({0, 50, 0});
  // Takes the starting height of 50 as the gauges' history, so it has to run after the root is
  // placed and before it moves.
  aircraft->StartPivots();
  aircraft->speed_lastPosition = root->transform().position();
  // One step: 1 unit up, 3 forward; the rpm gauge sees 90 degrees of shaft.
  root->transform().setPosition({0, 51, 3});
  // Matches the move of 1 up and 3 forward in 0.02 s, so the gauges fed by velocity and those fed
  // by position describe the same motion.
  aircraft->rigidbodyVelocity = {0, 50, 150};
  aircraft->gaugesShaft_output = 90.0f;
  aircraft->ProcessPivots();
  EXPECT_FLOAT_EQ(aircraft->gaugesAltimeter_output, 151.0f);
  EXPECT_NEAR(aircraft->gaugesVario_output, 50.0f, 1e-3f);
  // A quarter turn in 0.02 s is 750 rpm, and one filter step of 0.25 from 0 gives 187.5.
  EXPECT_NEAR(aircraft->gaugesRpm_output, 90.0f / 360.0f / 0.02f * 60.0f * 0.25f, 1e-2f);
  // The speed comes from the distance moved, √10 / 0.02 ≈ 158.1, filtered by 0.05 from 0 to about
  // 7.9. The airspeed below shows the full 158.1 at once.
  EXPECT_NEAR(aircraft->speed, 0.05f * std::sqrt(10.0f) / 0.02f, 1e-3f);
  EXPECT_NEAR(aircraft->gaugesAirspeed_output, std::sqrt(50.0f * 50.0f + 150.0f * 150.0f), 1e-2f);
  EXPECT_NEAR(aircraft->gaugesHeading_output, 0.0f, 1e-4f);
  EXPECT_NEAR(aircraft->gaugesGs_output, 50.0f, 1e-4f);
  // Switched off, a gauge keeps its value; its history still moves.
  aircraft->gaugesVarioGenerate = false;
  root->transform().setPosition({0, 60, 3});
  aircraft->ProcessPivots();
  EXPECT_NEAR(aircraft->gaugesVario_output, 50.0f, 1e-3f);
  aircraft->gaugesVarioGenerate = true;
  aircraft->ProcessPivots();
  // Nothing moved since the previous step, so the rate is 0. A history left behind at 51 would
  // give 9 / 0.02 = 450 here.
  EXPECT_NEAR(aircraft->gaugesVario_output, 0.0f, 1e-3f);
  // Heading 45 degrees to the right.
  root->transform().setRotation(engine::Quaternion::Euler(0, 45, 0));
  aircraft->ProcessPivots();
  // The heading is not filtered: the whole turn shows after a single step.
  EXPECT_NEAR(aircraft->gaugesHeading_output, 45.0f, 1e-3f);
}

// The paraglider: where its pilot hangs for the controls, and the sample flown headless: its
// sink rate in straight flight, and a turn toward the side the weight shifts to.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

#include "engine/input/InputScript.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "kit/aero/FlightRun.h"
#include "kit/aux/GSParagliderAux.h"
#include "kit/core/AssemblyReport.h"
#include "tests/kit/core/KitFixture.h"
#include "tests/support/VectorAsserts.h"

using engine::Vector3;

namespace {

std::filesystem::path sample() {
  return std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content" / "aircraft" / "Paraglider.json";
}

struct Paraglider : ::testing::Test, kittest::AircraftFixture {
  kit::GSParagliderAux* pg = nullptr;
  engine::Node* pilot = nullptr;
  Paraglider() {
    body->setUseGravity(false);
    pilot = add("Pilot", nullptr, {0.0f, -6.0f, 0.0f});
    pg = root->addComponent<kit::GSParagliderAux>();
    pg->moveableMassBody.reset(pilot);
    pg->Start();
  }
};

float wrap180(float a) {
  a = std::fmod(a + 540.0f, 360.0f) - 180.0f;
  return a;
}

}  // namespace

TEST_F(Paraglider, ThePilotHangsBelowTheWingAndMovesWithTheControls) {
  struct Row {
    const char* note;
    float ailerons, elevator;
    Vector3 at;  // wing-local, the wing level
  } rows[] = {
      {"neutral: one reach below its rest", 0.5f, 0.5f, {0.0f, -7.0f, 0.0f}},
      {"full right roll: 3 m along +x, 1.8 m up", 1.0f, 0.5f, {3.0f, -5.2f, 0.0f}},
      {"full pitch: 2 m along -z, 0.8 m up", 0.5f, 1.0f, {0.0f, -6.2f, -2.0f}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.note);
    aircraft->inputAilerons_output = r.ailerons;
    aircraft->inputElevator_output = r.elevator;
    pg->FixedUpdate();
    testsupport::expectNear(pilot->transform().position(), r.at, 1e-4f);
  }
  // Rolled 90 degrees, gravity lies along the wing's -x: the pilot swings that way and rises by
  // 0.4 × the squared swing.
  aircraft->inputAilerons_output = aircraft->inputElevator_output = 0.5f;
  root->transform().setRotation(engine::Quaternion::Euler({0.0f, 0.0f, 90.0f}));
  pg->FixedUpdate();
  const Vector3 local = root->transform().inverseTransformPoint(pilot->transform().position());
  testsupport::expectNear(local, {-1.0f, -6.0f + 0.4f, 0.0f}, 1e-4f);
  EXPECT_EQ(kit::GSParagliderAux::MultiplyVector3Components({1, 2, 3}, {4, 5, 6}), (Vector3{4, 10, 18}));
}

TEST_F(Paraglider, TheHangingWeightActsAtThePilot) {
  pg->moveableMass = 80.0f;
  aircraft->inputAilerons_output = 1.0f;  // 3 m to the right
  pg->FixedUpdate();
  EXPECT_NEAR(body->pendingForce().magnitude(), 0.0f, 1e-3f) << "the weight moves, it does not grow";
  // About the centre of mass: 80 kg × 9.81 at 3 m to the right rolls the right wing down.
  const Vector3 r = pilot->transform().position() - body->worldCenterOfMass();
  const Vector3 expected = Vector3::Cross(r, Vector3{0.0f, -9.81f * 80.0f, 0.0f});
  testsupport::expectNear(body->pendingTorque(), expected, 0.05f);
  EXPECT_LT(body->pendingTorque().z, 0.0f);
}

TEST(ParagliderSample, AssemblesAndSinksAtAParaglidersRate) {
  kit::GAircraft::resetStatics();
  engine::Log::setEcho(false);
  nlohmann::ordered_json report;
  std::string error;
  ASSERT_TRUE(kit::AssemblyReport::inspectFile(sample(), report, error)) << error;
  EXPECT_EQ(report["unread"].size(), 0u) << report["unread"].dump(1);
  EXPECT_TRUE(report["notes"].empty()) << report["notes"].dump(1);
  EXPECT_TRUE(report["design"].empty()) << "its weight shift rolls it: " << report["design"].dump(1);

  kit::FlightOptions o;
  o.file = sample();
  o.seconds = 40;
  o.speed = 10;
  o.altitude = 300;
  kit::FlightResult r;
  ASSERT_TRUE(kit::FlightRun::run(o, r, error)) << error;
  const kit::FlightRow& a = r.rows[1000];  // from 20 s on: settled
  const kit::FlightRow& b = r.rows.back();
  const float sink = (a.position.y - b.position.y) / static_cast<float>(b.time - a.time);
  EXPECT_GT(sink, 1.0f);
  EXPECT_LT(sink, 2.0f);
  EXPECT_GT(b.speed, 8.0f);
  EXPECT_LT(b.speed, 13.0f);
  EXPECT_NEAR(b.attitude.z, 0.0f, 1.0f) << "wings level hands off";
}

TEST(ParagliderSample, TurnsTowardTheShiftedWeightAndStraightensWhenItCentres) {
  engine::Log::setEcho(false);
  engine::InputScript script;
  std::string error;
  ASSERT_TRUE(engine::InputScript::parse(nlohmann::json::parse(R"({"events": [
      {"t": 5, "axis": {"Horizontal": 0.5}}, {"t": 15, "axis": {"Horizontal": 0}}]})"),
                                         "turn", script, error))
      << error;
  kit::FlightOptions o;
  o.file = sample();
  o.seconds = 40;
  o.speed = 10;
  o.altitude = 400;
  o.input = &script;
  kit::FlightResult r;
  ASSERT_TRUE(kit::FlightRun::run(o, r, error)) << error;
  auto at = [&](double t) { return r.rows[static_cast<std::size_t>(t / 0.02) - 1]; };
  // Weight to the right: the right wing drops and the heading swings right (toward +x).
  EXPECT_LT(at(10).attitude.z, -10.0f);
  float turned = 0.0f;
  for (double t = 5.0; t < 15.0; t += 0.02) turned += wrap180(at(t + 0.02).attitude.y - at(t).attitude.y);
  EXPECT_GT(turned, 90.0f) << "degrees in ten seconds";
  // Centred again, it levels its wings and flies straight.
  EXPECT_NEAR(at(40).attitude.z, 0.0f, 3.0f);
  EXPECT_NEAR(wrap180(at(40).attitude.y - at(35).attitude.y), 0.0f, 3.0f);
  EXPECT_FALSE(r.crashed);
}

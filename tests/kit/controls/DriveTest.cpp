// Engine drives: rpm against the power value (idle, full, reverse, afterburner, nitro), the
// propeller's thrust, the shaft and what is published, SetDrives and a crash.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Physics.h"
#include "tests/kit/core/KitFixture.h"

using kit::GPivot;
using Type = kit::GDriveTypes::TDriveType;

namespace {
struct Drives : ::testing::Test, kittest::AircraftFixture {
  kit::LabeledSurfaceDriveDesc* drive = nullptr;
  void build(const std::string& label) {
    add(label, nullptr, {0, 0, 2});
    restart();
    ASSERT_EQ(aircraft->labeled_surfacedrives_count, 1);
    drive = &aircraft->labeled_surfacedrives[0];
    aircraft->inputThrottleSource = kit::GAircraft::TAxisSource::user;
  }
};
}  // namespace

TEST_F(Drives, RpmFollowsThePowerValue) {
  build("e_engine_type:basic_");
  drive->throttleIdle = 0.2f;
  drive->throttleMax = 1.0f;
  drive->throttleAfterburner = 1.4f;
  drive->throttleRpmConversionRatio = 2000.0f;
  drive->throttleRpmConversionFilter = 1.0f;
  struct Row {
    float power, nitro, rpm;
  };
  const Row rows[] = {{0.0f, 1, 400}, {0.5f, 1, 1200}, {1.0f, 1, 2000}, {1.5f, 1, 2400}, {-1.0f, 1, -1200}, {1.0f, 3, 6000}};
  for (const Row& r : rows) {
    aircraft->inputThrottle_output = r.power;
    aircraft->kThrottle_ntr_multiplier = r.nitro;
    aircraft->ProcessDrives();
    EXPECT_NEAR(drive->drive_rpm, r.rpm, 1e-2f) << "power " << r.power << " nitro " << r.nitro;
    EXPECT_FLOAT_EQ(drive->drive_output, drive->drive_rpm) << "a basic drive's output is its rpm";
  }
  EXPECT_FLOAT_EQ(GPivot::getAnyPivot("engine.rpm"), 6000.0f);
  // The filter: one step of 0.005 towards 1000 from 0 gives 5.
  drive->drive_rpm = 0.0f;
  drive->throttleRpmConversionFilter = 0.005f;
  drive->throttleIdle = 0.0f;
  drive->throttleRpmConversionRatio = 1000.0f;
  aircraft->kThrottle_ntr_multiplier = 1.0f;
  aircraft->inputThrottle_output = 1.0f;
  aircraft->ProcessDrives();
  EXPECT_NEAR(drive->drive_rpm, 5.0f, 1e-4f);
  // The shaft wraps; a crash stops the engine.
  drive->drive_shaft = 3599999.5f;
  drive->drive_rpm = 60.0f / 0.02f;
  drive->throttleRpmConversionFilter = 0.0f;
  aircraft->ProcessDrives();
  EXPECT_NEAR(drive->drive_shaft, 0.5f, 0.3f);
  aircraft->isCrashed = true;
  aircraft->ProcessDrives();
  EXPECT_EQ(drive->drive_rpm, 0.0f);
  // SetDrives: rpm at once, shaft 0, no nitro.
  aircraft->isCrashed = false;
  aircraft->kThrottle_ntr_multiplier = 2.0f;
  aircraft->SetDrives(0.5f);
  EXPECT_FLOAT_EQ(drive->drive_rpm, 500.0f);
  EXPECT_EQ(drive->drive_shaft, 0.0f);
  EXPECT_EQ(aircraft->kThrottle_ntr_multiplier, 1.0f);
}

TEST_F(Drives, PropellerThrustAndTheCosDrive) {
  build("p_engine_type:propeller_");
  drive->drive_rpm = 2600.0f;
  drive->throttleRpmConversionFilter = 0.0f;  // hold the rpm
  drive->bladeLength = 0.9f;
  aircraft->kdrag = 6.0f;
  aircraft->ProcessDrives();
  const float vn = 2600.0f * 0.9f * 0.05235988f * std::cos(3.14159265f / 2.0f - 20.0f * 3.14159265f / 180.0f);
  const float o = std::cos(1.0f * 3.14159265f / 180.0f) * 0.9f * 0.5f * 0.2f * 0.9f * 6.0f * 3.0f;
  EXPECT_NEAR(drive->drive_output, o * vn * vn, 1e-2f * o * vn * vn);
  EXPECT_NEAR(drive->bladeWashSpeed, vn, 1e-3f);
  // Flying at 10 m/s into the wash: the inflow comes off the blade speed.
  aircraft->rigidbodyVelocity = {0, 0, 10};
  aircraft->ProcessDrives();
  EXPECT_NEAR(drive->bladeWashSpeed, vn - 10.0f, 1e-3f);
  // A cos drive publishes the cosine of its shaft, and no rpm.
  kittest::AircraftFixture f;
  f.add("c_engine_type:cos_pivotId:wheel_");
  f.restart();
  f.aircraft->ProcessDrives();
  EXPECT_NEAR(GPivot::getAnyPivot("wheel"), 1.0f, 1e-6f);
  EXPECT_EQ(GPivot::getAnyPivot("wheel.rpm"), 0.0f);
}

TEST_F(Drives, ADriveWithNoBladesOrANegativeRatioRunsSafely) {
  build("p_engine_type:propeller_bladeNumber:0_conversion:-500_");
  aircraft->inputThrottle_output = 1.0f;
  for (int i = 0; i < 50; ++i) aircraft->FixedUpdate();
  EXPECT_TRUE(std::isfinite(drive->drive_rpm));
  EXPECT_EQ(drive->drive_output, 0.0f) << "no blades, no thrust";
  EXPECT_TRUE(body->velocity().isFinite());
}

TEST_F(Drives, RotorLiftCyclicAndTheTailRotorsSideForce) {
  build("r_drive_type:rotor_");
  aircraft->simulationForcesActive = false;  // forces are checked through the outputs here
  aircraft->globalDebugNodes = false;
  drive->drive_rpm = 400.0f;
  drive->throttleRpmConversionRatio = 400.0f;
  drive->throttleRpmConversionFilter = 0.0f;
  drive->bladeLength = 5.0f;
  aircraft->kdrag = 6.0f;
  // Collective 0.5 with bias 0.5 and yaw 20: all four sectors at 10 degrees.
  aircraft->inputThrottle_output = 0.5f;
  aircraft->ProcessDrives();
  const float v = 400.0f * 5.0f * 0.05235988f;
  const float o = std::cos(3.14159265f / 180.0f) * 5.0f * 0.5f * 0.2f * 0.9f * 6.0f * 3.0f;
  const float vn = v * std::sin(10.0f * 3.14159265f / 180.0f);
  EXPECT_NEAR(drive->drive_output, o * vn * vn, 1e-3f * o * vn * vn);
  // The inflow: climbing at 3 m/s the air meets the blades 3 m/s slower, sinking 3 m/s faster.
  for (const float climb : {3.0f, -3.0f}) {
    aircraft->rigidbodyVelocity = {0, climb, 0};
    aircraft->ProcessDrives();
    EXPECT_NEAR(drive->drive_output, o * (vn - climb) * (vn - climb), 1e-3f * o * vn * vn) << climb;
  }
  aircraft->rigidbodyVelocity = {};
  // No collective with the default bias: the blades sit flat and lift nothing; below that (the
  // throttle's reverse range) the rotor pushes down, the output keeping its sign.
  aircraft->inputThrottle_output = 0.0f;
  aircraft->ProcessDrives();
  EXPECT_NEAR(drive->drive_output, 0.0f, 1e-3f);
  aircraft->inputThrottle_output = -0.5f;
  aircraft->ProcessDrives();
  EXPECT_LT(drive->drive_output, 0.0f);
  // Gyroscopic coefficient: blade mass 1, 3 blades, a body of 997.
  body->setMass(997.0f);
  aircraft->ProcessDrives();
  EXPECT_NEAR(drive->rotorGyroscopicCoefficient, 0.003f, 1e-6f);

  // A tail rotor follows the rudder: centred, no force; at 0, a positive force along its right.
  kittest::AircraftFixture f;
  f.add("t_drive_type:tailrotor_");
  f.restart();
  auto& tail = f.aircraft->labeled_surfacedrives[0];
  tail.drive_rpm = 1000.0f;
  tail.throttleRpmConversionFilter = 0.0f;
  f.aircraft->kdrag = 6.0f;
  f.aircraft->inputRudderSource = kit::GAircraft::TAxisSource::user;
  f.aircraft->inputRudder_output = 0.5f;
  f.aircraft->ProcessDrives();
  EXPECT_EQ(tail.drive_output, 0.0f);
  f.aircraft->inputRudder_output = 0.0f;
  f.aircraft->ProcessDrives();
  EXPECT_GT(tail.drive_output, 0.0f);
}

TEST_F(Drives, TheBasicRotorLiftsAtFourPointsAndDampsTheBody) {
  build("r_drive_type:basicrotor_");  // a label cannot hold the "_" of rotor_basic
  aircraft->simulationFirstFrames_complete = true;
  aircraft->simulationForcesActive = true;
  body->setMass(1000.0f);
  drive->poweredFactor = 1.0f;
  drive->poweredFactorFilter = 0.0f;
  aircraft->inputElevatorSource = aircraft->inputAileronsSource = aircraft->inputRudderSource =
      kit::GAircraft::TAxisSource::user;
  aircraft->inputElevator_output = aircraft->inputAilerons_output = aircraft->inputRudder_output = 0.5f;
  const float m = 1000.0f, g = engine::Physics::gravity().magnitude();
  const float rho = std::pow(aircraft->airdensity / 1.201194f, 3.3f);
  // The force this step adds to the body.
  auto step = [&] {
    const engine::Vector3 before = body->pendingForce();
    aircraft->ProcessDrives();
    return body->pendingForce() - before;
  };
  struct Case {
    float throttle;
    const char* what;
  };
  // Still air at rest: no translational lift and no disc damping, so the points lift by their
  // offsets alone: 205.5 front, 205.5 × (1 + 1.1) rear, 290 each side, times the common term
  // C = 1.1 m g (0.05 + t) × 0.005, filtered once by 0.9. Level, centred, no overspeed: no pitch,
  // roll or yaw term. A throttle of −0.05 cancels the bias: nothing lifts.
  for (const Case& c : {Case{0.0f, "idle"}, Case{0.5f, "half"}, Case{1.0f, "full"}, Case{-0.05f, "cancelled"}}) {
    aircraft->engine_force_common_filtered = 0.0f;
    aircraft->inputThrottle_output = c.throttle;
    const engine::Vector3 f = step();
    const float C = 0.9f * 1.1f * m * g * (0.05f + c.throttle) * 0.005f;
    EXPECT_NEAR(f.y, rho * C * (205.5f + 205.5f * 2.1f + 290.0f + 290.0f), 1e-3f * m * g) << c.what;
    EXPECT_NEAR(f.x, 0.0f, 1e-3f) << c.what << ": no tail force with the rudder centred";
  }
  // Each point is limited to 100 m (front, rear) or 150 m (sides), whatever the throttle.
  aircraft->inputThrottle_output = 1e6f;
  EXPECT_LE(step().y, rho * (100.0f + 100.0f + 150.0f + 150.0f) * m * 1.0001f);
  // The body's rotation is damped by 100/105 every step in still air.
  aircraft->inputThrottle_output = 0.0f;
  body->setAngularVelocity({1.0f, 0.0f, 0.0f});
  step();
  EXPECT_NEAR(body->angularVelocity().x, 100.0f / 105.0f, 1e-4f);
  // Full right rudder: the tail force, filtered once by 0.1, pushes along the rotor's left.
  body->setAngularVelocity({});
  aircraft->inputRudder_output = 1.0f;
  aircraft->engine_force_yaw_filtered = 0.0f;
  EXPECT_NEAR(step().x, -rho * 0.1f * 50000.0f * 0.5f, 1.0f);
  // Rpm: the power factor times the target in still air; nothing became a NaN.
  EXPECT_NEAR(drive->drive_rpm, 700.0f, 1e-3f);
  EXPECT_TRUE(std::isfinite(aircraft->engine_force_pitch_filtered));
  // Switched off (or before the first frames), the power factor decays and the lift with it.
  drive->poweredFactorFilter = 0.5f;
  aircraft->simulationFirstFrames_complete = false;
  step();
  EXPECT_FLOAT_EQ(drive->poweredFactor, 0.5f);
}

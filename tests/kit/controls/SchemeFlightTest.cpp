// The sample aircraft flown by scripted input and by the control schemes, through the same
// flight runner as `kit fly`: what a pilot sees of the channels, the pivots and the schemes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "kit/aero/FlightRun.h"

namespace {
std::filesystem::path sample(const char* name) {
  engine::Log::setEcho(false);
  return std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content/aircraft" / name;
}

engine::InputScript script(const char* text) {
  engine::InputScript s;
  std::string error;
  EXPECT_TRUE(engine::InputScript::parse(nlohmann::json::parse(text), "test", s, error)) << error;
  return s;
}

kit::FlightResult fly(kit::FlightOptions o) {
  kit::FlightResult r;
  std::string error;
  EXPECT_TRUE(kit::FlightRun::run(o, r, error)) << error;
  return r;
}

const kit::FlightRow& at(const kit::FlightResult& r, double t) {
  for (const kit::FlightRow& row : r.rows)
    if (row.time >= t - 1e-6) return row;
  return r.rows.back();
}
}  // namespace

TEST(SchemeFlight, AileronRollsTheGliderAndTheElevatorPitchesItUp) {
  const auto roll = script(R"({"events": [{"t": 5, "axis": {"Horizontal": 1}}, {"t": 7, "axis": {"Horizontal": 0}}]})");
  kit::FlightOptions o;
  o.file = sample("Glider.json");
  o.seconds = 12;
  o.altitude = 300;
  o.input = &roll;
  const kit::FlightResult r = fly(o);
  EXPECT_LT(at(r, 7.0).attitude.z, -30.0f) << "two seconds of full right aileron bank it past 30 degrees";
  EXPECT_GT(at(r, 12.0).attitude.y - at(r, 5.0).attitude.y, 10.0f) << "and it turns right";

  const auto pull = script(R"({"events": [{"t": 5, "axis": {"Vertical": -1}}, {"t": 7, "axis": {"Vertical": 0}}]})");
  o.input = &pull;
  const kit::FlightResult p = fly(o);
  EXPECT_LT(at(p, 7.0).attitude.x, at(p, 5.0).attitude.x - 10.0f) << "the nose comes up (a negative pitch)";
  EXPECT_LT(at(p, 9.0).speed, at(p, 5.5).speed - 2.0f) << "and the speed falls";
}

TEST(SchemeFlight, TheLevellingSchemeBringsABankedGliderBack) {
  const auto bank = script(R"({"events": [{"t": 15, "axis": {"Horizontal": 1}}, {"t": 16.5, "axis": {"Horizontal": 0}}]})");
  kit::FlightOptions o;
  o.file = sample("Glider.json");
  o.seconds = 40;
  o.altitude = 400;
  o.input = &bank;
  o.controller = "airplane_autolevel";
  const kit::FlightResult r = fly(o);
  // The bank peaks after the stick is let go; from the peak it is within 2 degrees in 10 s.
  double peakTime = 0.0;
  float peak = 0.0f;
  for (const kit::FlightRow& row : r.rows)
    if (row.time > 15.0 && row.time < 25.0 && std::fabs(row.attitude.z) > peak)
      peak = std::fabs(row.attitude.z), peakTime = row.time;
  EXPECT_GT(peak, 20.0f);
  float after = 0.0f;
  for (const kit::FlightRow& row : r.rows)
    if (row.time > peakTime + 10.0) after = std::max(after, std::fabs(row.attitude.z));
  EXPECT_LT(after, 2.0f) << "peak " << peak << " at " << peakTime << " s";
}

TEST(SchemeFlight, TheGotoSchemeTurnsOntoAHeadingAndHoldsIt) {
  kit::FlightOptions o;
  o.file = sample("Glider.json");
  o.seconds = 100;
  o.altitude = 400;
  o.controller = "airplane_goto";
  o.hasTarget = true;
  o.target = {10000.0f, 300.0f, 17320.5f};  // 30 degrees right, far away
  const kit::FlightResult r = fly(o);
  float worst = 0.0f;
  for (const kit::FlightRow& row : r.rows)
    if (row.time > 80.0) worst = std::max(worst, std::fabs(row.attitude.y - 30.0f));
  EXPECT_LT(worst, 3.0f);
}

TEST(SchemeFlight, TheHeightSchemeHoldsTheTrainersHeight) {
  // Full throttle from the pilot, engaged at 300 m: the hold takes the height where the climb or
  // sink after the throttle change has stopped, and keeps it from the first minute on.
  const auto throttle = script(R"({"events": [{"t": 0, "keyDown": "Alpha0"}]})");
  kit::FlightOptions o;
  o.file = sample("Trainer.json");
  o.seconds = 150;
  o.altitude = 300;
  o.speed = 35;
  o.input = &throttle;
  o.controller = "airplane_autolevel";
  const kit::FlightResult r = fly(o);
  float lo = 1e9f, hi = -1e9f, turn = 0.0f;
  for (const kit::FlightRow& row : r.rows)
    if (row.time > 60.0) {
      lo = std::min(lo, row.position.y), hi = std::max(hi, row.position.y);
      turn = std::max(turn, std::fabs(row.attitude.y));
    }
  EXPECT_LT(hi - lo, 5.0f) << lo << " .. " << hi << " m";
  EXPECT_NEAR(lo, 300.0f, 15.0f);
  EXPECT_LT(turn, 2.0f) << "and it flies straight";
}

TEST(SchemeFlight, TheTrainerTakesOffClimbsAndThenHoldsItsHeight) {
  // Full throttle from the runway, flown by hand (the bypass scheme) up to about 300 m; then the
  // height scheme takes over and keeps the height it levels off at.
  const auto go = script(R"({"events": [{"t": 1, "keyDown": "Alpha0"}]})");
  kit::FlightOptions o;
  o.file = sample("Trainer.json");
  o.seconds = 240;
  o.altitude = 1.4f;
  o.speed = 0;
  o.input = &go;
  o.controller = "airplane_autolevel";
  o.engageAt = 87.0;
  const kit::FlightResult r = fly(o);
  EXPECT_GT(at(r, 87.0).position.y, 250.0f) << "climbed by hand";
  float lo = 1e9f, hi = -1e9f;
  for (const kit::FlightRow& row : r.rows)
    if (row.time > 120.0) lo = std::min(lo, row.position.y), hi = std::max(hi, row.position.y);
  EXPECT_LT(hi - lo, 10.0f) << lo << " .. " << hi << " m";
  EXPECT_LT(r.rows.back().position.y, at(r, 87.0).position.y + 60.0f) << "and stopped climbing";
}

TEST(SchemeFlight, TheHelicopterLiftsToTenMetresAndHoversThere) {
  // Throttle up to half from the skids and left there: it climbs, levels off and holds.
  const auto up = script(R"({"events": [{"frame": 50, "keyDown": "R"}, {"frame": 100, "keyUp": "R"}]})");
  kit::FlightOptions o;
  o.file = sample("Helicopter.json");
  o.seconds = 45;
  o.altitude = 1.5f;
  o.speed = 0;
  o.input = &up;
  o.controller = "helicopter_autolevel";
  const kit::FlightResult r = fly(o);
  const kit::FlightRow& start = at(r, 10.0);
  EXPECT_GT(start.position.y, 10.0f);
  float worst = 0.0f, drift = 0.0f;
  for (const kit::FlightRow& row : r.rows)
    if (row.time >= 10.0 && row.time <= 40.0) {
      worst = std::max(worst, std::fabs(row.position.y - start.position.y));
      const engine::Vector3 d = row.position - start.position;
      drift = std::max(drift, std::sqrt(d.x * d.x + d.z * d.z));
    }
  EXPECT_LT(worst, 1.0f) << "within 1 m for 30 s of " << start.position.y << " m";
  EXPECT_LT(drift, 1.0f) << "over the spot";
}

TEST(SchemeFlight, TheTrainerTakesOffFromAStandingStartAndStopsOnItsBrakes) {
  const auto go = script(R"({"events": [{"t": 1, "keyDown": "Alpha0"}]})");
  kit::FlightOptions o;
  o.file = sample("Trainer.json");
  o.seconds = 40;
  o.altitude = 1.4f;  // on its wheels
  o.speed = 0;
  o.input = &go;
  const kit::FlightResult r = fly(o);
  const kit::FlightRow* off = nullptr;
  for (const kit::FlightRow& row : r.rows)
    if (row.position.y > 2.0f) {
      off = &row;
      break;
    }
  ASSERT_NE(off, nullptr) << "never left the ground";
  EXPECT_LT(off->speed, 40.0f);
  EXPECT_LT(off->position.z, 600.0f);
  EXPECT_GT(r.rows.back().position.y, 50.0f) << "and climbs";

  const auto stop = script(R"({"events": [{"t": 1, "keyDown": "Alpha0"}, {"t": 12, "keyUp": "Alpha0"},
      {"t": 12, "keyDown": "Delete"}, {"t": 12, "keyDown": "B"}]})");
  o.seconds = 25;
  o.input = &stop;
  const kit::FlightResult s = fly(o);
  EXPECT_GT(at(s, 12.0).speed, 15.0f);
  EXPECT_LT(s.rows.back().speed, 0.2f) << "throttle closed and brakes on: it stops";
}

TEST(SchemeFlight, TheJetWithAfterburnerOutrunsTheTrainerAndTheHelicopterLiftsAndYaws) {
  // Both from the runway at full power, hands off once in the air: the trainer from the start,
  // the jet after its scripted rotation and climb-out (the stick is centred at 50 s).
  auto fromRunway = [](const char* file, const engine::InputScript& s, double seconds) {
    kit::FlightOptions o;
    o.file = sample(file);
    o.seconds = seconds;
    o.altitude = 1.4f;
    o.speed = 0;
    o.input = &s;
    return fly(o);
  };
  auto topSpeed = [](const kit::FlightResult& r) {
    float top = 0.0f;
    for (const kit::FlightRow& row : r.rows) top = std::max(top, row.speed);
    return top;
  };
  const float trainer = topSpeed(fromRunway("Trainer.json", script(R"({"events": [{"t": 1, "keyDown": "Alpha0"}]})"), 60));

  engine::InputScript takeoff;
  std::string error;
  ASSERT_TRUE(engine::InputScript::load(
      (std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content/inputs/jet-takeoff.json").string(), takeoff, error))
      << error;
  const kit::FlightResult jet = fromRunway("Jet.json", takeoff, 240);
  const kit::FlightRow* off = nullptr;
  for (const kit::FlightRow& row : jet.rows)
    if (row.position.y > 3.0f) {
      off = &row;
      break;
    }
  ASSERT_NE(off, nullptr) << "never left the runway";
  EXPECT_LT(off->position.z, 700.0f) << "lift-off at " << off->speed << " m/s";
  // Trimmed for its top speed it neither loops nor dives: the attitude stays near level and the
  // height it had when the stick was let go is kept or gained.
  const kit::FlightRow& handsOff = at(jet, 50.0);
  float lowest = handsOff.position.y, steepest = 0.0f, widest = 0.0f;
  for (const kit::FlightRow& row : jet.rows)
    if (row.time >= 50.0) {
      lowest = std::min(lowest, row.position.y);
      steepest = std::max(steepest, std::fabs(row.attitude.x));
      widest = std::max(widest, std::fabs(row.attitude.z));
    }
  EXPECT_LT(steepest, 20.0f) << "largest pitch after letting go";
  EXPECT_LT(widest, 5.0f) << "largest roll after letting go";
  EXPECT_GT(lowest, handsOff.position.y - 100.0f) << "from " << handsOff.position.y << " m";
  EXPECT_GT(jet.rows.back().position.y, handsOff.position.y) << "and it climbs";
  EXPECT_GT(topSpeed(jet), 2.0f * trainer) << "jet " << topSpeed(jet) << " m/s, trainer " << trainer << " m/s";

  // The helicopter: collective up from its skids, then full right rudder turns it on the spot.
  const auto hover = script(R"({"events": [{"frame": 50, "keyDown": "R"}, {"frame": 105, "keyUp": "R"},
      {"t": 10, "keyDown": "E"}, {"t": 14, "keyUp": "E"}]})");
  kit::FlightOptions o;
  o.file = sample("Helicopter.json");
  o.seconds = 14;
  o.altitude = 1.5f;
  o.speed = 0;
  o.input = &hover;
  const kit::FlightResult r = fly(o);
  EXPECT_GT(at(r, 10.0).position.y, 4.0f) << "it lifts off";
  EXPECT_GT(at(r, 14.0).attitude.y - at(r, 10.0).attitude.y, 30.0f) << "and yaws right";
  const engine::Vector3 drift = at(r, 14.0).position - at(r, 10.0).position;
  EXPECT_LT(std::sqrt(drift.x * drift.x + drift.z * drift.z), 3.0f) << "nearly on the spot";
}

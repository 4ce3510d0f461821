// The input channels: each source, trims and limits, the curves at their ends, toggles, filters,
// the throttle's modifiers and nitro, and bad settings falling back at start.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "kit/controls/InputChannels.h"
#include "tests/kit/core/KitFixture.h"

using engine::Input;
using engine::KeyCode;
using kit::InputChannels;
using Source = kit::InputChannelTypes::TAxisSource;

namespace {
struct Channels : ::testing::Test {
  InputChannels c;
  Channels() { Input::reset(); }
  ~Channels() override { Input::reset(); }
  // Steps as the engine runs them, so that a key's press is seen in exactly one step.
  void steps(int n, float speed = 0.0f) {
    engine::Clock& clock = engine::Time::clock();
    for (int i = 0; i < n; ++i) {
      clock.inFixedStep = true;
      c.processChannels(false, speed, 0.02f);
      clock.inFixedStep = false;
      ++clock.fixedStepCount;
    }
  }
  static float P(float x, float k = 1.25f) { return InputChannels::ProcessInputAxisPow(x, k); }
};
}  // namespace

TEST_F(Channels, TheCurveAndTheSensitivity) {
  struct Row {
    float x, pow, expected;
  };
  const Row rows[] = {
      {0.0f, 1.25f, 0.0f}, {0.5f, 1.25f, 0.5f}, {1.0f, 1.25f, 1.0f},     // the ends and the centre stay
      {0.75f, 2.0f, 0.625f}, {0.25f, 2.0f, 0.375f},                       // flatter near the centre
      {1.5f, 2.0f, 2.5f},                                                 // outside 0..1 in the same form
  };
  for (const Row& r : rows) EXPECT_NEAR(InputChannels::ProcessInputAxisPow(r.x, r.pow), r.expected, 1e-6f) << r.x;
  EXPECT_FLOAT_EQ(InputChannels::ProcessInputAxisClamp(3.0f, 0.0f, 2.0f), 2.0f);
  EXPECT_FLOAT_EQ(c.ProcessInputSensivity(0.8f, kit::InputChannelTypes::TSensivityChannel::elevator, 0.0f), 0.8f);
  // 1.000002^(−100²) ≈ 0.9802; at 1000 units/s the floor 0.25 holds.
  EXPECT_NEAR(c.ProcessInputSensivity(1.0f, kit::InputChannelTypes::TSensivityChannel::ailerons, 100.0f),
              0.5f + 0.5f * std::pow(1.000002f, -10000.0f), 1e-5f);
  EXPECT_NEAR(c.ProcessInputSensivity(1.0f, kit::InputChannelTypes::TSensivityChannel::none, 1000.0f), 0.625f, 1e-6f);
}

TEST_F(Channels, WhichSourcesReadKeysAndWhichTheAxis) {
  struct Row {
    int source;
    bool keys, axis;
  };
  const Row rows[] = {{0, false, false}, {1, true, false},  {2, true, false},  {3, false, true},  {4, false, true},
                      {5, false, true},  {6, false, true},  {7, false, false}, {8, true, true},   {9, true, true},
                      {10, true, true},  {11, true, true},  {12, false, false}, {-1, false, false}, {40, false, false}};
  for (const Row& r : rows) {
    const auto s = static_cast<Source>(r.source);
    EXPECT_EQ(InputChannels::readsKeys(s), r.keys) << r.source;
    EXPECT_EQ(InputChannels::readsAxis(s), r.axis) << r.source;
  }
}

TEST_F(Channels, FlightControlTargetsBySource) {
  // The elevator with its trim, one step of the default output filter (1): the output is the target.
  struct Row {
    const char* what;
    Source source;
    float axis;  // "Vertical"
    float K;     // key level, held by the key filter 0
    float expected;
  };
  const float T = 0.1f;
  const Row rows[] = {
      {"none", Source::none, 0.7f, 0.3f, 0.5f + T},
      {"keys", Source::keys, 0.7f, 0.3f, 0.3f + T},
      {"keys_exp", Source::keys_exp, 0.7f, 0.3f, P(0.3f) + T},
      {"velmo_axis", Source::velmo_axis, 0.6f, 0.3f, 0.8f + T},
      {"inv_velmo_axis", Source::inv_velmo_axis, 0.6f, 0.3f, 0.2f + T},
      {"velmo_axis_exp", Source::velmo_axis_exp, 0.6f, 0.3f, P(0.8f) + T},
      {"inv_velmo_axis_exp", Source::inv_velmo_axis_exp, 0.6f, 0.3f, P(0.2f) + T},
      {"mix", Source::mix, 0.2f, 0.3f, (0.3f + T) + (0.6f + T) - 0.5f},
      {"mix_exp: no curve on the elevator's keys", Source::mix_exp, 0.0f, 0.7f, (0.7f + T) + (0.5f + T) - 0.5f},
      {"inv_mix", Source::inv_mix, 0.2f, 0.3f, (0.3f + T) + (0.4f + T) - 0.5f},
      {"inv_mix_exp", Source::inv_mix_exp, 0.2f, 0.3f, (0.3f + T) + (P(0.4f) + T) - 0.5f},
      {"a number outside the table", static_cast<Source>(42), 0.7f, 0.3f, 0.5f + T},
      {"clamped at 1", Source::velmo_axis, 1.0f, 0.3f, 1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    c = InputChannels{};
    c.inputElevatorSource = r.source;
    c.inputElevatorTrim = T;
    c.inputElevatorKeySmoothFilter = 0.0f;
    c.inputElevator_internal = r.K;
    Input::setAxisSource("Vertical", r.axis);
    steps(1);
    EXPECT_NEAR(c.inputElevator_output, r.expected, 1e-5f);
  }
  // The ailerons curve the key part of mix_exp.
  c = InputChannels{};
  c.inputAileronsSource = Source::mix_exp;
  c.inputAileronsKeySmoothFilter = 0.0f;
  c.inputAilerons_internal = 0.7f;
  Input::setAxisSource("Horizontal", 0.0f);
  steps(1);
  EXPECT_NEAR(c.inputAilerons_output, P(0.7f), 1e-5f);
}

TEST_F(Channels, KeysFiltersTrimsAndTheUserSource) {
  // Rudder keys (E up, Q down): both held head for the centre.
  c.inputRudder_internal = 0.9f;
  Input::setKey(KeyCode::E, true);
  Input::setKey(KeyCode::Q, true);
  steps(1);
  EXPECT_NEAR(c.inputRudder_internal, 0.9f * 0.95f + 0.05f * 0.5f, 1e-6f);
  Input::setKey(KeyCode::Q, false);
  steps(200);
  EXPECT_NEAR(c.inputRudder_output, 1.0f, 1e-3f);
  Input::setKey(KeyCode::E, false);

  // The output filter follows the kit's rule once per step.
  c = InputChannels{};
  c.inputAileronsGlobalSmoothFilter = 0.25f;
  Input::setAxisSource("Horizontal", 1.0f);
  steps(1);
  EXPECT_NEAR(c.inputAilerons_output, 0.5f * 0.75f + 0.25f * 1.0f, 1e-6f);
  Input::setAxisSource("Horizontal", 0.0f);

  // Trim: only while the trim key is held, a step that would cross the limit is dropped whole.
  struct Trim {
    float from;
    float expected;
  };
  for (const Trim& t : {Trim{0.45f, 0.5f}, Trim{0.5f, 0.5f}, Trim{0.47f, 0.47f}, Trim{0.0f, 0.05f}}) {
    c = InputChannels{};
    c.inputElevatorTrim = t.from;
    Input::setKey(KeyCode::LeftShift, true);
    Input::setKey(KeyCode::S, true);
    steps(1);
    Input::setKey(KeyCode::S, false);
    Input::setKey(KeyCode::LeftShift, false);
    EXPECT_NEAR(c.inputElevatorTrim, t.expected, 1e-6f) << "from " << t.from;
  }
  c = InputChannels{};
  Input::setKey(KeyCode::S, true);  // no trim key
  steps(1);
  Input::setKey(KeyCode::S, false);
  EXPECT_EQ(c.inputElevatorTrim, 0.0f);

  // Sensitivity keys within their limits.
  c.inputSensivity = 0.1f;
  Input::setKey(KeyCode::KeypadMinus, true);
  steps(1);
  Input::setKey(KeyCode::KeypadMinus, false);
  EXPECT_NEAR(c.inputSensivity, 0.05f, 1e-6f);
  Input::setKey(KeyCode::KeypadMinus, true);
  steps(1);
  Input::setKey(KeyCode::KeypadMinus, false);
  EXPECT_NEAR(c.inputSensivity, 0.05f, 1e-6f) << "at the minimum";

  // The user source: written values are only clamped, and a NaN goes back to rest.
  c = InputChannels{};
  c.inputElevatorSource = c.inputGearsSource = Source::user;
  c.inputElevator_output = 1.7f;
  c.inputGears_output = std::numeric_limits<float>::quiet_NaN();
  steps(1);
  EXPECT_EQ(c.inputElevator_output, 1.0f);
  EXPECT_EQ(c.inputGears_output, 1.0f);
}

TEST_F(Channels, ThrottleKeysPresetsModifiersAndNitro) {
  Input::setKey(KeyCode::R, true);
  steps(150);
  Input::setKey(KeyCode::R, false);
  EXPECT_EQ(c.inputThrottle_internal2, 1.0f);
  Input::setKey(KeyCode::Alpha3, true);
  Input::setKey(KeyCode::Alpha7, true);
  steps(1);
  EXPECT_FLOAT_EQ(c.inputThrottle_internal2, 0.7f) << "the highest held preset";
  Input::setKey(KeyCode::Alpha3, false);
  Input::setKey(KeyCode::Alpha7, false);
  EXPECT_FLOAT_EQ(c.inputThrottle_internal, 0.7f);
  steps(300);
  EXPECT_NEAR(c.inputThrottle_output, 0.7f, 1e-4f);

  struct Row {
    const char* what;
    bool afterburner, reverse;
    float target;
  };
  const Row rows[] = {
      {"afterburner", true, false, 2.0f}, {"reverse", false, true, -1.0f}, {"both: reverse wins", true, true, -1.0f}};
  for (const Row& r : rows) {
    c = InputChannels{};
    Input::setKey(KeyCode::Space, r.afterburner);
    Input::setKey(KeyCode::LeftControl, r.reverse);
    steps(400);
    EXPECT_NEAR(c.inputThrottle_output, r.target, 1e-3f) << r.what;
  }
  Input::setKey(KeyCode::Space, false);
  Input::setKey(KeyCode::LeftControl, false);

  // Another component drives the output: left exactly as written.
  c = InputChannels{};
  c.inputThrottleAfterburnerSource = Source::user;
  c.inputThrottle_output = 5.0f;
  steps(3);
  EXPECT_EQ(c.inputThrottle_output, 5.0f);

  // Nitro held from the start: a shot at once, the next only after the boost has decayed.
  c = InputChannels{};
  Input::setKey(KeyCode::Tab, true);
  steps(1);
  EXPECT_EQ(c.inputThrottleNitroCount, 4);
  EXPECT_FLOAT_EQ(c.kThrottle_ntr_time, 5.0f);
  steps(250);
  EXPECT_GT(c.kThrottle_ntr_multiplier, 2.9f);
  EXPECT_EQ(c.inputThrottleNitroCount, 4);
  steps(2000);
  EXPECT_EQ(c.inputThrottleNitroCount, 0);
  steps(500);
  EXPECT_EQ(c.kThrottle_ntr_multiplier, 1.0f);
  Input::setKey(KeyCode::Tab, false);

  // A crash cuts the throttle and keeps the rest.
  c = InputChannels{};
  c.inputThrottle_output = 0.8f;
  c.inputElevator_output = 0.3f;
  c.processChannels(true, 0.0f, 0.02f);
  EXPECT_EQ(c.inputThrottle_output, 0.0f);
  EXPECT_EQ(c.inputElevator_output, 0.3f);
}

// Steps with nothing held take the keys and axes as idle without reading each; every change by a
// backend (live keys, a script's axis, a replay's loaded state, the smoothing falling back after a
// release) must still reach the channels in the very next step.
TEST_F(Channels, EveryInputChangeIsSeenInTheNextStep) {
  const std::string presetHeld = [] {
    Input::setKey(KeyCode::Alpha9, true);
    std::string s = Input::saveState();
    Input::reset();
    return s;
  }();
  engine::Clock& clock = engine::Time::clock();
  // The elevator reads "Vertical" inverted through an output filter of 1: 0.5 − A/2 of this step.
  auto step = [&](const char* what) {
    clock.realTime += 0.02;
    steps(1);
    EXPECT_NEAR(c.inputElevator_output, 0.5f - Input::getAxis("Vertical") / 2.0f, 1e-6f) << what;
  };
  struct Change {
    const char* what;
    std::function<void()> change;
    int steps;
    float elevator, throttleKeys;  // after the steps
  };
  const Change changes[] = {
      {"at rest", [] {}, 3, 0.5f, 0.0f},
      {"W held", [] { Input::setKey(KeyCode::W, true); }, 5, 0.35f, 0.0f},
      {"W let go, the axis falling back", [] { Input::setKey(KeyCode::W, false); }, 10, 0.5f, 0.0f},
      {"a script's axis", [] { Input::setAxisSource("Vertical", -0.8f); }, 1, 0.9f, 0.0f},
      {"the axis let go", [] { Input::setAxisSource("Vertical", 0.0f); }, 1, 0.5f, 0.0f},
      {"a preset key", [] { Input::setKey(KeyCode::Alpha5, true); }, 1, 0.5f, 0.5f},
      {"let go", [] { Input::setKey(KeyCode::Alpha5, false); }, 1, 0.5f, 0.5f},
      {"a replay's state with a preset held", [&] { ASSERT_TRUE(Input::loadState(presetHeld)); }, 1, 0.5f, 0.9f},
      {"a throttle key over the preset's level", [] { Input::reset(); Input::setKey(KeyCode::T, true); }, 2, 0.5f, 0.88f},
  };
  for (const Change& ch : changes) {
    ch.change();
    for (int i = 0; i < ch.steps; ++i) step(ch.what);
    EXPECT_NEAR(c.inputElevator_output, ch.elevator, 1e-5f) << ch.what;
    EXPECT_NEAR(c.inputThrottle_internal2, ch.throttleKeys, 1e-6f) << ch.what;
  }
}

TEST_F(Channels, TogglesAndTheRestValues) {
  // Gear key held: down (1) to below 0.1, flip, up above 0.9, flip again.
  Input::setKey(KeyCode::G, true);
  int flips = 0;
  bool last = c.inputGears_internal_enabled;
  float lowest = 1.0f;
  for (int i = 0; i < 1200; ++i) {
    steps(1);
    lowest = std::fmin(lowest, c.inputGears_output);
    if (c.inputGears_internal_enabled != last) ++flips, last = c.inputGears_internal_enabled;
  }
  Input::setKey(KeyCode::G, false);
  EXPECT_GE(flips, 2);
  EXPECT_LT(lowest, 0.1f);

  // A toggle pressed twice: the flaps go out, then back in.
  c = InputChannels{};
  auto press = [&](KeyCode k) {
    Input::setKey(k, true);
    steps(1);
    Input::setKey(k, false);
  };
  press(KeyCode::F);
  steps(300);
  EXPECT_NEAR(c.inputFlaps_output, 1.0f, 1e-3f);
  press(KeyCode::F);
  steps(300);
  EXPECT_NEAR(c.inputFlaps_output, 0.0f, 1e-3f);

  // Brakes act while held.
  Input::setKey(KeyCode::B, true);
  steps(200);
  EXPECT_GT(c.inputBrakes_output, 0.99f);
  Input::setKey(KeyCode::B, false);
  steps(200);
  EXPECT_LT(c.inputBrakes_output, 0.01f);

  // Source none: the gear settles down, the others off.
  c = InputChannels{};
  c.inputGearsSource = c.inputFlapsSource = c.inputBrakesSource = c.inputTrailsSource = Source::none;
  c.inputGears_output = 0.0f;
  c.inputFlaps_output = c.inputBrakes_output = c.inputTrails_output = 1.0f;
  steps(1);
  EXPECT_EQ(c.inputGears_output, 1.0f);
  EXPECT_EQ(c.inputFlaps_output + c.inputBrakes_output + c.inputTrails_output, 0.0f);
}

TEST_F(Channels, BadSettingsFallBackWithANoteAtStart) {
  kittest::AircraftFixture f;
  kit::AssemblyTrace trace;
  kit::GAircraft::assemblyTrace = &trace;
  f.aircraft->inputSensivity = std::numeric_limits<float>::quiet_NaN();
  f.aircraft->inputTrimMin = 0.8f;  // above the maximum
  f.restart();
  kit::GAircraft::assemblyTrace = nullptr;
  EXPECT_EQ(f.aircraft->inputSensivity, 1.0f);
  EXPECT_EQ(f.aircraft->inputTrimMin, -0.5f);
  EXPECT_EQ(f.aircraft->inputTrimMax, 0.5f);
  ASSERT_EQ(trace.notes.size(), 2u);
  EXPECT_NE(trace.notes[0].text.find("inputSensivity: is not a number"), std::string::npos) << trace.notes[0].text;
  EXPECT_NE(trace.notes[1].text.find("minimum above maximum"), std::string::npos);
  // Keys reach a kit aircraft through its step.
  Input::setKey(KeyCode::E, true);
  for (int i = 0; i < 100; ++i) f.aircraft->FixedUpdate();
  Input::setKey(KeyCode::E, false);
  EXPECT_GT(f.aircraft->inputRudder_output, 0.95f);
}

// The replay file: every field comes back as written, and no run of bytes that is not a whole
// replay gets through the reader or crashes it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/replay/ReplayFile.h"

namespace game {
namespace {

using engine::InputAction;
using K = InputAction::Kind;

InputAction act(K kind, int i = 0, float x = 0, float y = 0, bool down = false) {
  InputAction a;
  a.kind = kind;
  a.i = i;
  a.x = x;
  a.y = y;
  a.down = down;
  return a;
}

ReplayFile sample() {
  ReplayFile f;
  f.build = "1.2.3";
  f.scene = "Mission";
  f.level = 4;
  f.plane = 7;
  f.frameLength = 0.02f;
  f.seed = 0xDEADBEEF;
  f.clock.gameTime = 12.5;
  f.clock.fixedTime = 12.48;
  f.clock.realTime = 30.25;
  f.clock.fixedAccumulator = 0.013;
  f.clock.frameCount = 1500;
  f.clock.fixedStepCount = 624;
  f.clock.timeScale = 1.0f;
  f.prefs = {{"coins", engine::Prefs::Type::Int, -5, 0, ""},
             {"Settings.Sensitivity", engine::Prefs::Type::Float, 0, 1.25f, ""},
             {"GameMode", engine::Prefs::Type::String, 0, 0, "MissionMod"}};
  f.inputState = std::string("\x01\x02\x00\x03", 4);
  f.frames = 900;
  // One action of every kind, with the values that take the long ways (fractions, negatives, a
  // negative zero, large numbers) beside the short ones (whole pixels).
  InputAction axis = act(K::Axis, 0, -0.375f);
  axis.text = "Vertical";
  InputAction accel = act(K::Accel, 0, 0.1f, -0.0f);
  accel.z = -0.98f;
  InputAction screen = act(K::ScreenSize, 1280);
  screen.j = 720;
  InputAction stick = act(K::Stick, 0, 0.5f, -1.0f);
  stick.text = "ARROW";
  InputAction press = act(K::Press);
  press.text = "LevelRig/GUI/PauseButton";
  press.component = "Button";
  press.call = "Press";
  press.arg = std::string("x");
  InputAction pressNumber = press;
  pressNumber.arg = 2.5f;
  InputAction pressInt = press;
  pressInt.arg = -3;
  InputAction pressBool = press;
  pressBool.arg = true;
  const InputAction actions[] = {act(K::Key, 23, 0, 0, true), axis, accel, act(K::TouchBegin, 1, 120, 340.5f),
                                 act(K::TouchMove, 1, -3, 999999), act(K::TouchEnd, 1, 0, 0, true), act(K::TakeTouches),
                                 act(K::TakeTouch, 2), act(K::MousePosition, 0, 400, 240), act(K::MouseButton, 0, 0, 0, true),
                                 screen, stick, press, pressNumber, pressInt, pressBool};
  std::uint32_t frame = 0;
  for (const InputAction& a : actions) f.tape.push_back({frame += 3, a});
  f.tape.push_back({frame, act(K::Key, 5)});  // two in one frame
  f.outcome = RunOutcome::Won;
  f.levelTime = 17.98;
  f.pathChecksum = 0x0123456789abcdefull;
  f.splits = {3.5f, 9.25f};
  for (int i = 0; i < 30; ++i)
    f.path.push_back({{i * 1.5f, 20.0f + i * 0.01f, -300.0f + i * 12.34f}, engine::Quaternion::Euler({i * 3.0f, i * 7.0f, -i * 1.0f})});
  return f;
}

TEST(ReplayFile, EveryFieldComesBackAsWritten) {
  const ReplayFile f = sample();
  ReplayFile g;
  std::string error;
  ASSERT_TRUE(ReplayFile::decode(f.encode(), "x.replay", g, error)) << error;
  EXPECT_EQ(g.build, f.build);
  EXPECT_EQ(g.scene, f.scene);
  EXPECT_EQ(g.level, f.level);
  EXPECT_EQ(g.plane, f.plane);
  EXPECT_EQ(g.frameLength, f.frameLength);
  EXPECT_EQ(g.seed, f.seed);
  EXPECT_EQ(g.clock.gameTime, f.clock.gameTime);
  EXPECT_EQ(g.clock.realTime, f.clock.realTime);
  EXPECT_EQ(g.clock.fixedAccumulator, f.clock.fixedAccumulator);
  EXPECT_EQ(g.clock.frameCount, f.clock.frameCount);
  EXPECT_EQ(g.clock.fixedStepCount, f.clock.fixedStepCount);
  ASSERT_EQ(g.prefs.size(), 3u);
  EXPECT_EQ(g.prefs[0].intValue, -5);
  EXPECT_EQ(g.prefs[1].floatValue, 1.25f);
  EXPECT_EQ(g.prefs[2].stringValue, "MissionMod");
  EXPECT_EQ(g.inputState, f.inputState);
  EXPECT_EQ(g.frames, f.frames);
  ASSERT_EQ(g.tape.size(), f.tape.size());
  for (std::size_t i = 0; i < f.tape.size(); ++i) EXPECT_TRUE(g.tape[i] == f.tape[i]) << "action " << i;
  EXPECT_TRUE(std::signbit(g.tape[2].action.y)) << "a negative zero keeps its sign";
  EXPECT_EQ(g.outcome, f.outcome);
  EXPECT_EQ(g.levelTime, f.levelTime);
  EXPECT_EQ(g.pathChecksum, f.pathChecksum);
  EXPECT_EQ(g.splits, f.splits);
  // The path is kept to the centimetre and to 1/32767 of each quaternion part.
  ASSERT_EQ(g.path.size(), f.path.size());
  for (std::size_t i = 0; i < f.path.size(); ++i) {
    EXPECT_NEAR(g.path[i].position.x, f.path[i].position.x, 0.005f);
    EXPECT_NEAR(g.path[i].position.z, f.path[i].position.z, 0.005f);
    EXPECT_NEAR(g.path[i].rotation.w, f.path[i].rotation.w, 1.0f / 32767.0f);
  }
  // Written again, the read file gives the same bytes: the quantized path is a fixed point.
  ReplayFile h;
  ASSERT_TRUE(ReplayFile::decode(g.encode(), "y", h, error)) << error;
  EXPECT_EQ(h.encode(), g.encode());
}

TEST(ReplayFile, NoCutNorFlippedByteGetsThrough) {
  const std::string bytes = sample().encode();
  ReplayFile g;
  std::string error;
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(ReplayFile::decode(std::string_view(bytes).substr(0, n), "cut.replay", g, error)) << n;
    EXPECT_EQ(error.rfind("cut.replay: ", 0), 0u) << error;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string b = bytes;
    b[i] = static_cast<char>(b[i] ^ 0x10);
    EXPECT_FALSE(ReplayFile::decode(b, "flip.replay", g, error)) << "byte " << i;
  }
}

// A file whose checksum is right but whose values are not what a recording holds (someone's own
// writer, a fuzzer) is refused with the reason.
TEST(ReplayFile, SoundChecksumButValuesOutOfRange) {
  struct Case {
    const char* name;
    void (*spoil)(ReplayFile&);
    const char* says;
  } cases[] = {
      {"frame length", [](ReplayFile& f) { f.frameLength = 0.0f; }, "frame length"},
      {"action after the end", [](ReplayFile& f) { f.tape.back().frame = f.frames; }, "after the last frame"},
      {"key code", [](ReplayFile& f) { f.tape[0].action.i = 100000; }, "key code"},
      {"not finite", [](ReplayFile& f) { f.tape[1].action.x = std::numeric_limits<float>::infinity(); }, "finite"},
      {"clock", [](ReplayFile& f) { f.clock.timeScale = -1.0f; }, "clock"},
      {"level time", [](ReplayFile& f) { f.levelTime = -1.0; }, "level time"},
      {"target time", [](ReplayFile& f) { f.splits[0] = std::numeric_limits<float>::quiet_NaN(); }, "target time"},
      {"stored number", [](ReplayFile& f) { f.prefs[1].floatValue = std::numeric_limits<float>::infinity(); }, "not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplayFile f = sample();
    c.spoil(f);
    ReplayFile g;
    std::string error;
    EXPECT_FALSE(ReplayFile::decode(f.encode(), "r", g, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(ReplayFile, PathAtFollowsTheSamplesAndHoldsAtTheEnds) {
  ReplayFile f;
  f.path = {{{0, 0, 0}, engine::Quaternion::identity()}, {{10, 0, 0}, engine::Quaternion::identity()},
            {{10, 5, 0}, engine::Quaternion::identity()}};
  const double dt = ReplayFile::kSampleInterval;
  struct Case {
    double t;
    engine::Vector3 at;
  } cases[] = {
      {-1.0, {0, 0, 0}},        // before the start: the first sample
      {0.0, {0, 0, 0}},         // on a sample: exactly it
      {dt * 0.5, {5, 0, 0}},    // half way to the next
      {dt, {10, 0, 0}},
      {dt * 1.25, {10, 1.25f, 0}},
      {dt * 9, {10, 5, 0}},     // after the end: the last sample
  };
  for (const Case& c : cases) {
    const PathSample p = f.pathAt(c.t);
    EXPECT_NEAR(p.position.x, c.at.x, 1e-4f) << c.t;
    EXPECT_NEAR(p.position.y, c.at.y, 1e-4f) << c.t;
  }
  EXPECT_EQ(ReplayFile().pathAt(3.0).position, engine::Vector3::zero());
}

}  // namespace
}  // namespace game

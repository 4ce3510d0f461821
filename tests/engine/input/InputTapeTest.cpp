// The input tape: what a backend hands the game is recorded by frame, once, and played back it
// leaves the input state exactly as the backend left it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/input/InputBackend.h"
#include "engine/input/InputTape.h"
#include "engine/input/TapeInput.h"

namespace engine {
namespace {

/// A backend whose poll is a list of steps, one per frame.
class StepInput : public InputBackend {
 public:
  std::vector<std::function<void()>> steps;

 protected:
  void poll() override {
    if (frame_ < steps.size() && steps[frame_]) steps[frame_]();
    ++frame_;
  }

 private:
  std::size_t frame_ = 0;
};

/// Steps of every kind of writer, with the mouse button that begins touch 0 inside it.
std::vector<std::function<void()>> playerSteps() {
  return {
      [] { Input::setScreenSize(1024, 600); },
      [] {
        Input::setKey(KeyCode::Home, true);
        Input::setMousePosition({100, 200});
        Input::setMouseButton(0, true);
      },
      [] {
        Input::setMousePosition({130, 180});
        Input::setAxisSource("Vertical", 0.4f);
        Input::setAcceleration({0.1f, 0.7f, -0.7f});
      },
      [] {
        Input::setKey(KeyCode::Home, false);
        Input::setMouseButton(0, false);
        Input::beginTouch(3, {700, 300});
      },
      nullptr,
      [] {
        Input::moveTouch(3, {710, 290});
        Input::endTouch(3);
        Input::setKey(KeyCode::UpArrow, true);
      },
  };
}

TEST(InputTape, RecordsWhatTheBackendDoesAndReplaysItToTheSameState) {
  Input::reset();
  const std::string start = Input::saveState();
  InputTape tape;
  std::string end;
  {
    Engine engine;
    StepInput player;
    player.steps = playerSteps();
    engine.addModule(&player);
    tape.startRecording();
    for (std::size_t i = 0; i < player.steps.size(); ++i) {
      engine.runFrame(0.02f);
      // Outside a backend's poll nothing is recorded: a full-screen ad taking the touches.
      Input::takeTouches();
    }
    tape.stopRecording();
    end = Input::saveState();
  }
  // One action per outermost call: the mouse button's touch is not recorded on its own.
  ASSERT_EQ(tape.entries().size(), 13u);
  EXPECT_EQ(tape.entries()[0].frame, 0u);
  EXPECT_EQ(tape.entries()[1].action.kind, InputAction::Kind::Key);
  EXPECT_EQ(tape.entries()[3].action.kind, InputAction::Kind::MouseButton);
  EXPECT_EQ(tape.entries()[4].frame, 2u);
  EXPECT_EQ(tape.entries().back().frame, 5u);
  EXPECT_EQ(tape.frames(), 6u);

  ASSERT_TRUE(Input::loadState(start));
  {
    Engine engine;
    TapeInput replay(tape.entries());
    engine.addModule(&replay);
    for (int i = 0; i < 6; ++i) {
      engine.runFrame(0.02f);
      Input::takeTouches();
    }
    EXPECT_EQ(replay.misses(), 0);
  }
  EXPECT_EQ(Input::saveState(), end);
  EXPECT_TRUE(Input::getKey(KeyCode::UpArrow));
  EXPECT_EQ(Input::screenWidth(), 1024);
  EXPECT_EQ(Input::getAxis("Vertical"), 0.4f);
}

TEST(InputTape, LoadStateRefusesWhatSaveStateDidNotWriteAndChangesNothing) {
  Input::reset();
  Input::setScreenSize(640, 360);
  const std::string good = Input::saveState();
  for (std::string bad : {std::string(), good.substr(0, good.size() / 2), good + "x", std::string(good.size(), '\xff')}) {
    EXPECT_FALSE(Input::loadState(bad));
    EXPECT_EQ(Input::screenWidth(), 640);
  }
  Input::setScreenSize(800, 480);
  EXPECT_TRUE(Input::loadState(good));
  EXPECT_EQ(Input::screenWidth(), 640);
  Input::reset();
}

}  // namespace
}  // namespace engine

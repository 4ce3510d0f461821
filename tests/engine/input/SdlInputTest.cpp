// SDL events in a real window become the input state: keys, the mouse as touch 0, gamepad keys.
// Needs a display (scripts/test.sh gives one with Xvfb); skipped without.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Window.h"
#include "engine/scene/Engine.h"

#include "tests/support/LeakCheck.h"

using namespace engine;

namespace {
// Opens a hidden window and feeds it made-up SDL events, which the input module reads when the
// engine runs a frame. Without a display or a window the test is skipped. TearDown takes the
// module out of the engine before destroying it, and the window closes last, as the module was
// built on it.
struct SdlFixture : ::testing::Test {
  Window window;
  std::unique_ptr<SdlInput> input;
  Engine engine;
  void SetUp() override {
    // D-Bus and the GL driver keep allocations past their unloading, which the leak checker
    // cannot attribute; what these tests allocate is not checked for leaks.
    AIRBORNE_LSAN_DISABLE();
    // Set before the first possible skip, so the destructor turns the leak checker on again for
    // skipped tests too and only where it was turned off.
    lsanDisabled = true;
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no display";
    std::string error;
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    if (!window.open(o, error)) GTEST_SKIP() << error;
    Input::reset();
    input = std::make_unique<SdlInput>(window.sdlWindow());
    engine.addModule(input.get());
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when there is no input module to remove.
    if (input) engine.removeModule(input.get());
    input.reset();
    Input::reset();
  }
  ~SdlFixture() override {
    window.close();
    if (lsanDisabled) {
      AIRBORNE_LSAN_ENABLE();
    }
  }
  bool lsanDisabled = false;
  // Takes the event by value, so the time stamp goes on a copy. SDL copies it again into its
  // queue, where it waits for the next frame().
  void push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  }
  void key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.windowID = SDL_GetWindowID(window.sdlWindow());
    push(e);
  }
  // x and y are in SDL's window coordinates, with y counted down from the top edge.
  void mouse(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.windowID = SDL_GetWindowID(window.sdlWindow());
    push(e);
  }
  void frame() { engine.runFrame(1 / 60.0f); }
};
}  // namespace

TEST_F(SdlFixture, KeysAndTheWindowSizeReachTheInput) {
  key(SDLK_HOME, true);
  key(SDLK_a, true);
  frame();
  EXPECT_TRUE(Input::getKeyDown(KeyCode::Home));
  EXPECT_TRUE(Input::getKey(KeyCode::A));
  EXPECT_EQ(Input::screenWidth(), window.width());
  EXPECT_EQ(Input::screenHeight(), window.height());
  key(SDLK_HOME, false);
  frame();
  EXPECT_TRUE(Input::getKeyUp(KeyCode::Home));
  EXPECT_FALSE(Input::getKey(KeyCode::Home));
  // No event for A came in this frame: a key stays held until its own release arrives.
  EXPECT_TRUE(Input::getKey(KeyCode::A));
}

TEST_F(SdlFixture, TheMouseIsTouchZeroWithYUpFromTheBottom) {
  mouse(100, 30, true);
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  Touch t = Input::getTouch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_NEAR(t.position.x, 100, 1);
  // A press 30 pixels below the top edge reads as height - 30, since the input state counts y up
  // from the bottom.
  EXPECT_NEAR(t.position.y, window.height() - 30, 1);
  EXPECT_TRUE(Input::getMouseButton(0));
  mouse(100, 30, false);
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlFixture, QuitAndWindowEventsReachTheRunner) {
  int seen = 0;
  // Counts key presses only, so the quit event pushed below leaves the count at 1.
  input->onEvent = [&](const SDL_Event& e) { seen += e.type == SDL_KEYDOWN; };
  key(SDLK_F11, true);
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  frame();
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(input->quitRequested());
}

// Input scripts: what a faulty file is told, and how a loaded script is played into the input
// state, the sticks and bound buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/TouchStick.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"

using namespace engine;
using nlohmann::json;

namespace {
// Tests input scripts in two stages: parsing, where a fault must be reported with file, JSON
// pointer and reason, and playing, where a ScriptedInput added to an Engine applies each event in
// the frame it falls due. Events end up in the static Input state, in a stick or in an operation
// called by name, for which a small component records its calls. The playing tests reset Input
// around an inner block, and they remove the module before it is destroyed because the engine was
// given its address.
class PauseButton : public Component {
  ENGINE_COMPONENT(PauseButton)
 public:
  int pauses = 0;
  float last = 0;
  void Pause() { ++pauses; }
  // No call in these tests passes a value that becomes -1, so -1 means that Pick did not run.
  int picked = -1;
  void Add(float v) { last = v; }
  void Pick(int i) { picked = i; }
  static void describe(ClassBuilder<PauseButton>& c) {
    c.method("Pause", &PauseButton::Pause);
    c.method("Add", &PauseButton::Add);
    c.method("Pick", &PauseButton::Pick);
  }
};
ENGINE_REGISTER_COMPONENT(PauseButton)

std::string parseError(const char* text) {
  InputScript s;
  std::string error;
  // Each text given here must be refused. The file name passed along serves the messages, which
  // start with it.
  EXPECT_FALSE(InputScript::parse(json::parse(text), "in.json", s, error)) << text;
  return error;
}
}  // namespace

TEST(InputScript, FaultsNameFilePointerAndReason) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The pointer tells the kinds of fault apart: a missing field is reported at the object that
  // lacks it, such as /events/0/stick, and a bad value or unknown field at its own place, such as
  // /events/0/t.
  const Case cases[] = {
      {R"([])", "in.json: /: expected an object"},
      {R"({})", "in.json: /: missing field \"events\""},
      {R"({"events":{}})", "in.json: /events: expected an array"},
      {R"({"events":[],"extra":1})", "in.json: /extra: unknown field \"extra\""},
      {R"({"events":[{"keyDown":"B"}]})", "in.json: /events/0: give exactly one of \"t\" (seconds) and \"frame\""},
      {R"({"events":[{"t":1,"frame":2,"keyDown":"B"}]})", "in.json: /events/0: give exactly one of"},
      {R"({"events":[{"t":-1,"keyDown":"B"}]})", "in.json: /events/0/t: number out of range"},
      {R"({"events":[{"frame":1.5,"keyDown":"B"}]})", "in.json: /events/0/frame: expected a frame number >= 0"},
      {R"({"events":[{"t":1}]})", "in.json: /events/0: no action"},
      {R"({"events":[{"t":1,"keyDown":"B","keyUp":"B"}]})", "in.json: /events/0: one action per event"},
      {R"({"events":[{"t":1,"keyDown":"Hom"}]})", "in.json: /events/0/keyDown: unknown key name \"Hom\""},
      {R"({"events":[{"t":1,"keyDown":"B","when":2}]})", "in.json: /events/0/when: unknown field \"when\""},
      {R"({"events":[{"t":1,"axis":{"Horizontal":2}}]})", "in.json: /events/0/axis/Horizontal: number out of range"},
      {R"({"events":[{"t":1,"stick":{"x":0,"y":1}}]})", "in.json: /events/0/stick: missing field \"name\""},
      {R"({"events":[{"t":1,"touch":{"id":0,"phase":"down","x":1,"y":1}}]})",
       "in.json: /events/0/touch/phase: unknown phase \"down\""},
      {R"({"events":[{"t":1,"touch":{"id":0,"phase":"began"}}]})", "in.json: /events/0/touch: missing field \"x\""},
      {R"({"events":[{"t":1,"accel":[0,1]}]})", "in.json: /events/0/accel: expected [x, y, z] in units of g"},
      {R"({"events":[{"t":1,"mouse":{"down":true}}]})", "in.json: /events/0/mouse: \"down\" needs a \"button\""},
      {R"({"events":[{"t":1,"press":{"node":"GUI"}}]})", "in.json: /events/0/press: missing field \"call\""},
      {R"({"events":[{"t":1,"press":{"node":"GUI","call":"Pause","arg":[1]}}]})",
       "in.json: /events/0/press/arg: expected a number, a boolean or a text"},
      {R"({"screen":{"width":0,"height":480},"events":[]})", "in.json: /screen/width: number out of range"},
  };
  // rfind with position 0 matches at the start of the text or not at all, so the expected texts
  // need to give just the beginning of each message.
  for (const Case& c : cases) EXPECT_EQ(parseError(c.text).rfind(c.error, 0), 0u) << parseError(c.text);
}

TEST(InputScript, FileFaults) {
  InputScript s;
  std::string error;
  EXPECT_FALSE(InputScript::load("/nonexistent/in.json", s, error));
  EXPECT_EQ(error, "/nonexistent/in.json: cannot be read");
  struct Case {
    const char* text;
    const char* reason;
  };
  // These faults show in the raw text: broken syntax, a number beyond the range of a double and a
  // key written twice. In the first case column 13 is just past the 12 characters of the text.
  const Case cases[] = {
      {"{\"events\": [", "line 1, column 13: not valid JSON (syntax error"},
      {R"({"events": [{"t": 1e400, "keyDown": "B"}]})", "/events/0/t: the number 1e400 is too large"},
      {R"({"events": [{"t": 1, "t": 2, "keyDown": "B"}]})", "/events/0/t: field \"t\" is written twice"},
  };
  // The process id keeps test processes that run at the same time from writing the same file.
  std::string path = ::testing::TempDir() + "broken-input-" + std::to_string(getpid()) + ".json";
  for (const Case& c : cases) {
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(path) << c.text;
    EXPECT_FALSE(InputScript::load(path, s, error)) << c.text;
    EXPECT_EQ(error.rfind(path + ": " + c.reason, 0), 0u) << error;
  }
  std::remove(path.c_str());
}

TEST(ScriptedInput, PlaysEventsAtTheirTimesAndFrames) {
  Input::reset();
  Log::clear();
  {
    Engine engine;
    Node* gui = engine.scene().createNode("GUI");
    auto* button = engine.scene().createNode("PauseButton", gui)->addComponent<PauseButton>();
    Node* hidden = engine.scene().createNode("Hidden");
    hidden->addComponent<PauseButton>();
    // Has the operation but is inactive, so the press aimed at it has to fail.
    hidden->setActive(false);
    auto* stick = engine.scene().createNode("Stick")->addComponent<TouchStick>();
    stick->stickName = "ARROW";
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::parse(json::parse(R"({"screen":{"width":1600,"height":960},"events":[
        {"t":0.5,"keyDown":"Home"},
        {"frame":2,"accel":[0,0.5,-1]},
        {"t":0.5,"press":{"node":"GUI/PauseButton","call":"Pause"}},
        {"t":0.6,"press":{"node":"/GUI/PauseButton","call":"Add","arg":2.5}},
        {"t":0.6,"press":{"node":"Hidden","call":"Pause"}},
        {"t":0.6,"press":{"node":"GUI","call":"Pause"}},
        {"t":0.6,"press":{"node":"Nowhere","call":"Pause"}},
        {"t":0.7,"stick":{"name":"ARROW","x":0.6,"y":-0.8}},
        {"t":0.7,"axis":{"Vertical":-0.5}},
        {"t":0.8,"touch":{"id":2,"phase":"began","x":5,"y":6}},
        {"t":100,"keyUp":"Home"}
      ]})"),
                                   "in.json", script, error))
        << error;
    ScriptedInput backend(std::move(script));
    engine.addModule(&backend);
    // The script's screen size holds as soon as the module is added, before the first frame.
    EXPECT_EQ(Input::screenHeight(), 960);
    // Frames count from 0, so these are frames 0 and 1 and the event of frame 2 is still waiting.
    for (int i = 0; i < 2; ++i) engine.runFrame(0.1f);
    EXPECT_EQ(Input::acceleration(), Vector3::zero());
    engine.runFrame(0.1f);  // frame 2
    EXPECT_EQ(Input::acceleration(), (Vector3{0, 0.5f, -1}));
    engine.runFrame(0.1f);
    engine.runFrame(0.1f);
    // Five frames have run and the last one began at 0.4 s, so the events at 0.5 s are not due
    // yet.
    EXPECT_FALSE(Input::getKey(KeyCode::Home));
    engine.runFrame(0.1f);  // starts at 0.5 s
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Home));
    EXPECT_EQ(button->pauses, 1);
    // Frames 6 to 8 begin at about 0.6, 0.7 and 0.8 s and take in all remaining events but the one
    // at 100 s.
    for (int i = 0; i < 3; ++i) engine.runFrame(0.1f);
    EXPECT_FLOAT_EQ(button->last, 2.5f);
    // None of the failed presses reached this button, not even the one aimed at its parent GUI.
    EXPECT_EQ(button->pauses, 1);
    // The three are Hidden, which is inactive, GUI, which has no such operation itself and whose
    // children are not searched, and Nowhere, which does not exist.
    EXPECT_EQ(backend.failedPresses(), 3);
    EXPECT_TRUE(Log::contains("node \"Hidden\" is not active"));
    EXPECT_TRUE(Log::contains("no node \"Nowhere\""));
    EXPECT_FLOAT_EQ(stick->axisValue(TouchStick::Axis::Horizontal), 0.6f);
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), -0.5f);
    // The script begins this touch and never ends it, so it is still down.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(backend.pending(), 1);
    // The module is declared after the engine and so is destroyed first; the engine must let go of
    // it before that.
    engine.removeModule(&backend);
  }
  Input::reset();
}

TEST(ScriptedInput, PressArgumentsTakeTheOperationsType) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Case {
    MessageArg arg;
    int picked;
    // True unless a row says otherwise; a text is the one argument that Pick refuses.
    bool called = true;
  };
  // A number loses its fraction towards zero, so 3.7 gives 3 and -2.5 gives -2. Beyond the range
  // of int it stops at the limit, and NaN becomes 0; in C++ a plain cast of such values is
  // undefined. A text is not converted even when it reads as a number.
  const Case cases[] = {
      {3.7f, 3}, {-2.5f, -2}, {1e10f, kMax}, {-1e10f, kMin}, {std::numeric_limits<float>::quiet_NaN(), 0},
      {true, 1}, {std::string("7"), -1, false}, {MessageArg{}, 0}, {42, 42},
  };
  Engine engine;
  auto* button = engine.scene().createNode("Button")->addComponent<PauseButton>();
  for (const Case& c : cases) {
    // Cleared for each row, so a call that did not happen cannot show the value of the row before.
    button->picked = -1;
    EXPECT_EQ(button->call("Pick", c.arg), c.called);
    // The index printed on failure tells which type the argument held.
    EXPECT_EQ(button->picked, c.picked) << c.arg.index();
  }
}

TEST(ScriptedInput, ATextToAnOperationOnANumberIsAFailedPress) {
  Input::reset();
  Log::clear();
  {
    Engine engine;
    auto* button = engine.scene().createNode("Button")->addComponent<PauseButton>();
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::parse(json::parse(R"({"events":[
        {"frame":0,"press":{"node":"Button","call":"Add","arg":"abc"}},
        {"frame":0,"press":{"node":"Button","call":"Add","arg":1.5}}]})"),
                                   "in.json", script, error));
    button->last = -1;
    ScriptedInput backend(std::move(script));
    engine.addModule(&backend);
    // Both presses are due in frame 0, in the order of the file.
    engine.runFrame(0.02f);
    EXPECT_EQ(backend.failedPresses(), 1);
    EXPECT_TRUE(Log::contains("the operation \"Add\" of PauseButton takes a number, not a text"));
    // The second press arrived, so a failed event does not stop the ones after it.
    EXPECT_FLOAT_EQ(button->last, 1.5f);
    engine.removeModule(&backend);
  }
  Input::reset();
}

TEST(ScriptedInput, EventsOutOfOrderApplyWhenDueInTheOrderOfTheFile) {
  Input::reset();
  {
    Engine engine;
    InputScript script;
    std::string error;
    // Later times listed first, and a frame event between time events due in the same frame.
    ASSERT_TRUE(InputScript::parse(json::parse(R"({"events":[
        {"t":0.3,"keyUp":"B"},
        {"frame":1,"keyDown":"A"},
        {"t":0.1,"keyDown":"B"},
        {"frame":1,"keyUp":"A"},
        {"t":0.1,"keyDown":"C"},
        {"frame":0,"keyDown":"D"}]})"),
                                   "in.json", script, error));
    ScriptedInput backend(std::move(script));
    engine.addModule(&backend);
    engine.runFrame(0.1f);  // frame 0 at 0 s
    EXPECT_TRUE(Input::getKey(KeyCode::D));
    // D is listed last but is the only event due in frame 0.
    EXPECT_EQ(backend.applied(), 1);
    engine.runFrame(0.1f);  // frame 1 at 0.1 s: A down then up, then B and C down
    // Events of one frame keep the order of the file. Had the release of A come before its press,
    // the key would still be down.
    EXPECT_FALSE(Input::getKey(KeyCode::A));
    EXPECT_TRUE(Input::getKey(KeyCode::B));
    EXPECT_TRUE(Input::getKey(KeyCode::C));
    // The one from frame 0 and the four due now.
    EXPECT_EQ(backend.applied(), 5);
    engine.runFrame(0.1f);
    // This frame begins at 0.2 s. The release of B stands first in the file, yet it waits for its
    // own time.
    EXPECT_TRUE(Input::getKey(KeyCode::B));
    engine.runFrame(0.1f);  // 0.3 s
    EXPECT_FALSE(Input::getKey(KeyCode::B));
    EXPECT_EQ(backend.pending(), 0);
    engine.removeModule(&backend);
  }
  Input::reset();
}

TEST(InputScript, ScriptsBeyondTheBoundAreRefused) {
  json doc = {{"events", json::array()}};
  // The loop runs up to and including the limit, which makes one event too many: 200001.
  for (std::size_t i = 0; i <= InputScript::kMaxEvents; ++i) doc["events"].push_back(json::object());
  InputScript s;
  std::string error;
  EXPECT_FALSE(InputScript::parse(doc, "big.json", s, error));
  // The events are empty objects and would each be faulty, so this message shows that the count is
  // checked before their contents.
  EXPECT_EQ(error, "big.json: /events: more than 200000 events (200001)");
}

TEST(ScriptedInput, KeyPressIsDownForOneFrameThenUp) {
  Input::reset();
  {
    Engine engine;
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::parse(json::parse(R"({"events":[{"frame":1,"keyPress":"End"}]})"), "in.json", script,
                                   error));
    ScriptedInput backend(std::move(script));
    engine.addModule(&backend);
    // Frame 0, one before the event is due.
    engine.runFrame(0.02f);
    EXPECT_FALSE(Input::getKey(KeyCode::End));
    engine.runFrame(0.02f);
    // The press shows both as newly down and as held in the same frame.
    EXPECT_TRUE(Input::getKeyDown(KeyCode::End));
    EXPECT_TRUE(Input::getKey(KeyCode::End));
    engine.runFrame(0.02f);
    // The release comes in the next frame by itself; the script holds no keyUp event.
    EXPECT_TRUE(Input::getKeyUp(KeyCode::End));
    EXPECT_FALSE(Input::getKey(KeyCode::End));
    engine.removeModule(&backend);
  }
  Input::reset();
}

/*
 * Records the input that backends deliver during their polls and plays it back through the same
 * writers. An action is stored with its frame number relative to the start of the recording, and
 * only while a tape is attached and a poll is running. The attached tape, the poll count and the
 * nesting depth sit in one shared Recorder, so at most one tape records at a time.
 */
#include "engine/input/InputTape.h"

#include "engine/input/TouchStick.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

struct Recorder {
  InputTape* tape = nullptr;
  long long baseFrame = 0;  // the clock's frame count when recording began
  int polls = 0;            // backends polling now (they do not nest, but stay safe if they do)
  int depth = 0;            // writer calls in progress
};

Recorder& recorder() {
  static Recorder r;
  return r;
}

}  // namespace

// Takes over from a tape that is still recording, and drops what this one held.
void InputTape::startRecording() {
  Recorder& r = recorder();
  r.tape = this;
  r.baseFrame = Time::clock().frameCount;
  entries_.clear();
  frames_ = 0;
}

void InputTape::stopRecording() {
  if (recorder().tape == this) recorder().tape = nullptr;
}

bool InputTape::recording() const { return recorder().tape == this; }

void InputTape::beginPoll() {
  Recorder& r = recorder();
  ++r.polls;
  // A count, not an index, hence the + 1: started at frame 100, a poll in frame 104 gives 5.
  // Setting it in each poll lets frames without input count too.
  if (r.tape) r.tape->frames_ = static_cast<std::uint32_t>(Time::clock().frameCount - r.baseFrame + 1);
}

void InputTape::endPoll() {
  Recorder& r = recorder();
  if (r.polls > 0) --r.polls;
}

bool InputTape::listening() {
  const Recorder& r = recorder();
  return r.tape && r.polls > 0;
}

// A depth of 1 is the outermost writer itself. Deeper calls are made by that writer and happen
// again when it is replayed, so recording them would apply them twice.
bool InputTape::record(const InputAction& a) {
  Recorder& r = recorder();
  if (!r.tape || r.polls == 0 || r.depth > 1) return false;
  r.tape->entries_.push_back({static_cast<std::uint32_t>(Time::clock().frameCount - r.baseFrame), a});
  return true;
}

InputTape::Nested::Nested() : outermost(recorder().depth == 0) { ++recorder().depth; }
InputTape::Nested::~Nested() { --recorder().depth; }

void InputTape::apply(const InputAction& a, std::string& why) {
  why.clear();
  using K = InputAction::Kind;
  switch (a.kind) {
    case K::Key: Input::setKey(static_cast<KeyCode>(a.i), a.down); break;
    case K::Axis: Input::setAxisSource(a.text, a.x); break;
    case K::Accel: Input::setAcceleration({a.x, a.y, a.z}); break;
    case K::TouchBegin: Input::beginTouch(a.i, {a.x, a.y}); break;
    case K::TouchMove: Input::moveTouch(a.i, {a.x, a.y}); break;
    // For a touch end, down carries the canceled flag.
    case K::TouchEnd: Input::endTouch(a.i, a.down); break;
    case K::TakeTouches: Input::takeTouches(); break;
    case K::TakeTouch: Input::takeTouch(a.i); break;
    case K::MousePosition: Input::setMousePosition({a.x, a.y}); break;
    case K::MouseButton: Input::setMouseButton(a.i, a.down); break;
    case K::ScreenSize: Input::setScreenSize(a.i, a.j); break;
    case K::Stick:
      if (!holdStick(a.text, {a.x, a.y})) why = "no stick named \"" + a.text + "\"";
      break;
    case K::Press: why = pressButton(a.text, a.component, a.call, a.arg); break;
  }
}

// Returns an empty text on success. The press is recorded before the node is looked up, so a press
// that fails is on the tape too.
std::string pressButton(const std::string& path, const std::string& component, const std::string& call,
                        const MessageArg& arg) {
  if (InputTape::listening()) {
    InputAction a;
    a.kind = InputAction::Kind::Press;
    a.text = path;
    a.component = component;
    a.call = call;
    a.arg = arg;
    InputTape::record(a);
  }
  Engine* engine = Engine::find();
  Node* node = engine ? engine->scene().findByPath(path) : nullptr;
  if (!node) return "no node \"" + path + "\"";
  // A press acts like a button on screen: only a node that is active in the scene can be pressed.
  if (!node->activeInHierarchy()) return "node \"" + path + "\" is not active; press ignored";
  for (const auto& c : node->components()) {
    if (c->isDestroying() || !c->enabled()) continue;
    if (!component.empty() && c->classInfo().name != component) continue;
    const MethodInfo* m = c->classInfo().findMethod(call);
    // A known operation with the wrong kind of argument ends the search here; later components are
    // not tried.
    if (m && !m->accepts(arg))
      return "the operation \"" + call + "\" of " + c->classInfo().name + " takes " +
             (m->takes == MethodInfo::Takes::Number ? "a number, not a text" : "a text, not a number");
    if (c->call(call, arg)) return {};
  }
  return "no enabled component of \"" + path + "\" has the operation \"" + call + "\"";
}

bool holdStick(const std::string& name, Vector2 value) {
  if (InputTape::listening()) {
    InputAction a;
    a.kind = InputAction::Kind::Stick;
    a.text = name;
    a.x = value.x;
    a.y = value.y;
    InputTape::record(a);
  }
  std::vector<TouchStick*> sticks;
  if (Engine* engine = Engine::find()) engine->scene().findAll(sticks, true);
  bool found = false;
  // Every stick of that name is set, not just the first.
  for (TouchStick* s : sticks)
    if (s->stickName == name) {
      s->setHeldValue(value);
      found = true;
    }
  return found;
}

}  // namespace engine

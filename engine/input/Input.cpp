/*
 * Holds the input state in one shared object and answers queries about it. Setters stamp a button
 * change with the coming frame and physics step, and the getters compare that stamp with the
 * clock, so frame code and fixed-step code each see a press once. Touches instead carry a phase
 * that the setters change and newFrame moves on, so newFrame has to run once a frame. Setters that
 * start with RECORD also offer their call to the input tape, and saveState and loadState turn the
 * state into bytes and back.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <map>

#include "engine/content/Bytes.h"
#include "engine/input/InputTape.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// At 3 per second an axis needs a third of a second from 0 to full deflection.
constexpr float kAxisSensitivity = 3.0f;  // per second toward a held direction
constexpr float kAxisGravity = 3.0f;      // per second back toward 0
constexpr int kMouseButtons = 3;
constexpr int kMouseFinger = 0;  // the mouse is touch 0

// When a change becomes visible: in frame `frame`, and in the physics step that runs while
// fixedStepCount equals `step`.
struct Edge {
  long long frame = -1;
  long long step = -1;
};

// Holds the latest edges only. A tap between two frames leaves held false, yet both its edges
// become visible in the coming frame.
struct ButtonState {
  bool held = false;
  Edge down, up;
};

// The pending flags mark a finger lifted while its touch was still in Began; newFrame turns them
// into the final phase, so that Began is not overwritten unseen.
struct TouchRecord {
  Touch touch;
  bool endPending = false;
  bool cancelPending = false;
};

struct SmoothAxis {
  KeyCode negative[2];
  KeyCode positive[2];
  float value = 0.0f;
};

struct State {
  ButtonState keys[kKeyCodeCount];
  // Kept in step with keys[] by setKey and loadState, which spares anyKeyHeld and axesAtRest a
  // scan.
  int keysHeld = 0;  // of keys[]
  Edge latestKeyDown;  // the latest frame and step of any key's press edge
  ButtonState mouse[kMouseButtons];
  // setAxisSource removes an entry when its value is 0, so an empty map means that no source is
  // deflected.
  std::map<std::string, float, std::less<>> axisSources;
  SmoothAxis horizontal{{KeyCode::LeftArrow, KeyCode::A}, {KeyCode::RightArrow, KeyCode::D}};
  SmoothAxis vertical{{KeyCode::DownArrow, KeyCode::S}, {KeyCode::UpArrow, KeyCode::W}};
  double smoothedAt = 0.0;  // real time the smoothing has been advanced to
  Vector3 acceleration;
  // The records are the truth; touches is the copy handed to callers, and rebuildTouches has to
  // follow each change of the records.
  std::vector<TouchRecord> touchRecords;
  std::vector<Touch> touches;
  Vector2 mousePosition;
  int screenWidth = 800;
  int screenHeight = 480;
  bool cursorVisible = true;
};

State& state() {
  static State s;
  return s;
}

// Inside a physics step the current one has already begun, so the edge waits for the next. At
// frame 10 and step 40 the result is frame 11 with step 41 inside a step, or step 40 outside, as
// that step is still to run.
Edge nextEdge() {
  const Clock& c = Time::clock();
  return {c.frameCount + 1, c.fixedStepCount + (c.inFixedStep ? 1 : 0)};
}

// The equality limits an edge to one frame and one step. If a frame runs no physics step, the step
// count stands still and the edge waits; if it runs several, only the first sees it.
bool edgeVisible(const Edge& e) {
  const Clock& c = Time::clock();
  return c.inFixedStep ? e.step == c.fixedStepCount : e.frame == c.frameCount;
}

// A call that repeats the current state makes no new edge, so key repeat does not look like fresh
// presses.
void setButton(ButtonState& b, bool down) {
  if (b.held == down) return;
  b.held = down;
  (down ? b.down : b.up) = nextEdge();
}

// Two keys of one direction count once, and opposite directions cancel to 0.
float rawOf(const SmoothAxis& a) {
  float v = 0.0f;
  const ButtonState* keys = state().keys;
  if (keys[static_cast<int>(a.negative[0])].held || keys[static_cast<int>(a.negative[1])].held) v -= 1.0f;
  if (keys[static_cast<int>(a.positive[0])].held || keys[static_cast<int>(a.positive[1])].held) v += 1.0f;
  return v;
}

// Lands on the target instead of passing it: 0.9 toward 1 with a step of 0.3 gives 1, not 1.2.
float moveTowards(float v, float target, float step) {
  if (std::fabs(target - v) <= step) return target;
  return v + (target > v ? step : -step);
}

// The clock part of advanceSmoothing: the time to smooth over, 0 when there is none.
float advanceSmoothingClock(State& s) {
  double now = Time::clock().realTime;
  float dt = static_cast<float>(now - s.smoothedAt);
  if (!(dt > 0.0f)) {
    // If the clock jumped back, say from 12 to 3, the mark follows it to 3; otherwise smoothing
    // would stand still until 12 came round again.
    s.smoothedAt = std::min(s.smoothedAt, now);
    return 0.0f;
  }
  s.smoothedAt = now;
  return dt;
}

// Smoothing runs lazily on read, over the real time since the last read, so it needs no frame
// hook and loses nothing when no one reads an axis for a while.
void advanceSmoothing() {
  State& s = state();
  const float dt = advanceSmoothingClock(s);
  if (!(dt > 0.0f)) return;
  for (SmoothAxis* a : {&s.horizontal, &s.vertical}) {
    float raw = rawOf(*a);
    if (raw != 0.0f) {
      // A reversal starts from the centre: at 0.8 with the opposite key held, 0.1 seconds give 0
      // and then -0.3, not 0.5.
      if (a->value * raw < 0.0f) a->value = 0.0f;
      a->value = moveTowards(a->value, raw, kAxisSensitivity * dt);
    } else {
      // Also reached with opposite keys held, as their raw value is 0.
      a->value = moveTowards(a->value, 0.0f, kAxisGravity * dt);
    }
  }
}

float sourceOf(std::string_view name) {
  const auto& m = state().axisSources;
  auto it = m.find(name);
  return it == m.end() ? 0.0f : it->second;
}

// Compares magnitudes but keeps the sign: 0.5 and -0.8 give -0.8. A tie goes to the first
// argument.
float larger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// Frame and step are raised separately and never lowered, so setKey may pass the old press edge
// again on a release.
void notePress(State& s, const Edge& e) {
  s.latestKeyDown.frame = std::max(s.latestKeyDown.frame, e.frame);
  s.latestKeyDown.step = std::max(s.latestKeyDown.step, e.step);
}

bool validKey(KeyCode k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCodeCount; }

void rebuildTouches() {
  State& s = state();
  s.touches.clear();
  for (const TouchRecord& r : s.touchRecords) s.touches.push_back(r.touch);
}

// Skips finished touches, so a finger id can begin a new touch while its previous one still shows
// its last phase.
TouchRecord* findTouch(int fingerId) {
  for (TouchRecord& r : state().touchRecords)
    if (r.touch.fingerId == fingerId && r.touch.phase != TouchPhase::Ended && r.touch.phase != TouchPhase::Canceled)
      return &r;
  return nullptr;
}

bool finite(Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

InputAction action(InputAction::Kind kind, int i = 0, float x = 0.0f, float y = 0.0f, bool down = false) {
  InputAction a;
  a.kind = kind;
  a.i = i;
  a.x = x;
  a.y = y;
  a.down = down;
  return a;
}

InputAction named(InputAction a, std::string_view name) {
  a.text = std::string(name);
  return a;
}
InputAction withZ(InputAction a, float z) {
  a.z = z;
  return a;
}
InputAction withJ(InputAction a, int j) {
  a.j = j;
  return a;
}

// Every writer starts with this: a recording tape keeps the outermost call. The action is only
// made while a tape listens, so a frame without one allocates nothing for it.
#define RECORD(...)                  \
  InputTape::Nested nested_;         \
  if (nested_.outermost && InputTape::listening()) InputTape::record(__VA_ARGS__)

}  // namespace

bool Input::getKey(KeyCode key) { return validKey(key) && state().keys[static_cast<int>(key)].held; }
bool Input::getKeyDown(KeyCode key) { return validKey(key) && edgeVisible(state().keys[static_cast<int>(key)].down); }
bool Input::getKeyUp(KeyCode key) { return validKey(key) && edgeVisible(state().keys[static_cast<int>(key)].up); }

// Reading a key axis moves the smoothing on. Only the keys are smoothed; a source counts at its
// full value at once, and the stronger of the two wins.
float Input::getAxis(std::string_view name) {
  State& s = state();
  if (name == "Horizontal" || name == "Vertical") {
    advanceSmoothing();
    const SmoothAxis& a = name == "Horizontal" ? s.horizontal : s.vertical;
    return larger(a.value, sourceOf(name));
  }
  return sourceOf(name);
}

bool Input::anyKeyHeld() { return state().keysHeld > 0; }

bool Input::anyKeyDown() {
  // Edges only grow with the clock, so none can be visible now while the latest is behind it.
  const Edge& e = state().latestKeyDown;
  const Clock& c = Time::clock();
  // An edge stamped for the coming frame also passes: at frame 10 one for frame 11 gives true.
  // False therefore rules out a visible press of any key, while true does not prove one.
  return c.inFixedStep ? e.step >= c.fixedStepCount : e.frame >= c.frameCount;
}

bool Input::axesAtRest() {
  State& s = state();
  // Bit zero, not only == 0: a -0 smoothed value reads back as -0.
  if (s.keysHeld > 0 || !s.axisSources.empty() || std::bit_cast<std::uint32_t>(s.horizontal.value) != 0 ||
      std::bit_cast<std::uint32_t>(s.vertical.value) != 0)
    return false;
  // Moves the mark as a getAxis call would, so the saved state is the same whichever of the two
  // ran.
  advanceSmoothingClock(s);  // with no key held and both at 0 the smoothing itself changes nothing
  return true;
}

// Follows the held keys at once and leaves the smoothing untouched.
float Input::getAxisRaw(std::string_view name) {
  State& s = state();
  if (name == "Horizontal") return larger(rawOf(s.horizontal), sourceOf(name));
  if (name == "Vertical") return larger(rawOf(s.vertical), sourceOf(name));
  return sourceOf(name);
}

Vector3 Input::acceleration() { return state().acceleration; }
int Input::touchCount() { return static_cast<int>(state().touches.size()); }
Touch Input::getTouch(int index) {
  const auto& t = state().touches;
  return (index >= 0 && index < static_cast<int>(t.size())) ? t[index] : Touch{};
}
const std::vector<Touch>& Input::touches() { return state().touches; }
bool Input::getButton(std::string_view name) {
  if (name == "Fire1" && getMouseButton(0)) return true;
  if (name == "Fire2" && getMouseButton(1)) return true;
  if (name == "Fire3" && getMouseButton(2)) return true;
  // Other names work as buttons through their axis, past half deflection on the positive side
  // only.
  return getAxisRaw(name) > 0.5f;
}

Vector2 Input::mousePosition() { return state().mousePosition; }
bool Input::getMouseButton(int b) { return b >= 0 && b < kMouseButtons && state().mouse[b].held; }
bool Input::getMouseButtonDown(int b) { return b >= 0 && b < kMouseButtons && edgeVisible(state().mouse[b].down); }
bool Input::getMouseButtonUp(int b) { return b >= 0 && b < kMouseButtons && edgeVisible(state().mouse[b].up); }
int Input::screenWidth() { return state().screenWidth; }
int Input::screenHeight() { return state().screenHeight; }

// Finished touches are erased before pending ends are applied, so each final phase lasts until the
// following call. A tap begun and lifted between two calls reads Began until the next call, Ended
// until the one after, and is then gone.
void Input::newFrame() {
  State& s = state();
  std::erase_if(s.touchRecords, [](const TouchRecord& r) {
    return r.touch.phase == TouchPhase::Ended || r.touch.phase == TouchPhase::Canceled;
  });
  for (TouchRecord& r : s.touchRecords) {
    r.touch.deltaPosition = {};
    if (r.endPending || r.cancelPending) {
      // A cancel wins if both flags are set.
      r.touch.phase = r.cancelPending ? TouchPhase::Canceled : TouchPhase::Ended;
      r.endPending = r.cancelPending = false;
    } else {
      r.touch.phase = TouchPhase::Stationary;
    }
  }
  rebuildTouches();
}

void Input::setKey(KeyCode key, bool down) {
  // Recorded ahead of the checks, so the tape also receives calls that are rejected below.
  RECORD(action(InputAction::Kind::Key, static_cast<int>(key), 0, 0, down));
  if (!validKey(key)) return;
  advanceSmoothing();  // the time before the change is smoothed with the old keys
  State& s = state();
  ButtonState& b = s.keys[static_cast<int>(key)];
  // Counted before setButton, which overwrites held; a repeated call leaves the count alone.
  if (b.held != down) s.keysHeld += down ? 1 : -1;
  setButton(b, down);
  notePress(s, b.down);
}

void Input::setAxisSource(std::string_view name, float value) {
  RECORD(named(action(InputAction::Kind::Axis, 0, value), name));
  // A value that is not finite counts as 0 and so removes the source.
  if (!std::isfinite(value)) value = 0.0f;
  value = std::clamp(value, -1.0f, 1.0f);
  auto& m = state().axisSources;
  auto it = m.find(name);
  if (value == 0.0f) {
    if (it != m.end()) m.erase(it);
  } else if (it != m.end()) {
    it->second = value;
  } else {
    m.emplace(std::string(name), value);
  }
}

void Input::setAcceleration(const Vector3& g) {
  RECORD(withZ(action(InputAction::Kind::Accel, 0, g.x, g.y), g.z));
  // One bad component rejects the whole vector, and the previous acceleration stays.
  if (std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z)) state().acceleration = g;
}

void Input::beginTouch(int fingerId, Vector2 position) {
  RECORD(action(InputAction::Kind::TouchBegin, fingerId, position.x, position.y));
  if (!finite(position)) return;
  // A finger that is already down is moved instead, so an id has at most one live record.
  if (findTouch(fingerId)) {
    moveTouch(fingerId, position);
    return;
  }
  Touch t;
  t.fingerId = fingerId;
  t.position = position;
  t.phase = TouchPhase::Began;
  state().touchRecords.push_back({t});
  rebuildTouches();
}

void Input::moveTouch(int fingerId, Vector2 position) {
  RECORD(action(InputAction::Kind::TouchMove, fingerId, position.x, position.y));
  TouchRecord* r = findTouch(fingerId);
  if (!r || !finite(position)) return;
  // Adds up the moves since newFrame: from 10 to 14 to 20 gives a delta of 10, not 6.
  r->touch.deltaPosition = r->touch.deltaPosition + (position - r->touch.position);
  r->touch.position = position;
  // A move must not hide the start of a touch, so Began stays until newFrame.
  if (r->touch.phase != TouchPhase::Began) r->touch.phase = TouchPhase::Moved;
  rebuildTouches();
}

void Input::endTouch(int fingerId, bool canceled) {
  RECORD(action(InputAction::Kind::TouchEnd, fingerId, 0, 0, canceled));
  TouchRecord* r = findTouch(fingerId);
  if (!r) return;
  if (r->touch.phase == TouchPhase::Began) {
    (canceled ? r->cancelPending : r->endPending) = true;
  } else {
    r->touch.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
  }
  rebuildTouches();
}

// Removes the touches without an Ended or Canceled phase. Later moves and ends of those fingers
// find no record and do nothing until beginTouch is called again.
void Input::takeTouches() {
  RECORD(action(InputAction::Kind::TakeTouches));
  state().touchRecords.clear();
  rebuildTouches();
}

void Input::takeTouch(int fingerId) {
  RECORD(action(InputAction::Kind::TakeTouch, fingerId));
  std::erase_if(state().touchRecords, [&](const TouchRecord& r) { return r.touch.fingerId == fingerId; });
  rebuildTouches();
}

void Input::setMousePosition(Vector2 position) {
  RECORD(action(InputAction::Kind::MousePosition, 0, position.x, position.y));
  if (!finite(position)) return;
  state().mousePosition = position;
  // Inside this call moveTouch counts as nested, so the tape keeps the mouse move alone. Without
  // the left button held, the mouse is no touch.
  if (state().mouse[0].held) moveTouch(kMouseFinger, position);
}

void Input::setMouseButton(int button, bool down) {
  RECORD(action(InputAction::Kind::MouseButton, button, 0, 0, down));
  if (button < 0 || button >= kMouseButtons) return;
  State& s = state();
  // Read before setButton overwrites it, so that a repeated press or release does not touch the
  // finger again.
  bool was = s.mouse[button].held;
  setButton(s.mouse[button], down);
  // The left button is touch 0, for live and scripted input alike.
  if (button != 0 || was == down) return;
  if (down) {
    beginTouch(kMouseFinger, s.mousePosition);
  } else {
    moveTouch(kMouseFinger, s.mousePosition);
    endTouch(kMouseFinger);
  }
}

bool Input::cursorVisible() { return state().cursorVisible; }
void Input::setCursorVisible(bool visible) { state().cursorVisible = visible; }

void Input::setScreenSize(int width, int height) {
  RECORD(withJ(action(InputAction::Kind::ScreenSize, width), height));
  // A size below 1 is ignored and the previous one kept, so neither dimension can reach 0.
  if (width < 1 || height < 1) return;
  state().screenWidth = width;
  state().screenHeight = height;
}

namespace {

// Has to match readButtonState field by field. The edges are written signed because -1 stands for
// none.
void putButtonState(ByteWriter& w, const ButtonState& b) {
  w.u8(b.held ? 1 : 0);
  for (const Edge* e : {&b.down, &b.up}) {
    w.svarint(e->frame);
    w.svarint(e->step);
  }
}

void readButtonState(ByteReader& r, ButtonState& b) {
  b.held = r.u8() != 0;
  for (Edge* e : {&b.down, &b.up}) {
    e->frame = r.svarint();
    e->step = r.svarint();
  }
}

// Limits on the counts loadState accepts, checked before it loops over them.
constexpr std::size_t kMaxStateTouches = 64;
constexpr std::size_t kMaxStateAxes = 64;

}  // namespace

// Starts with the number of keys, so that loadState can refuse a state made with another key
// table. The held count, the latest press edge and the touch copy are left out, since loading
// works them out again.
std::string Input::saveState() {
  const State& s = state();
  ByteWriter w;
  w.varint(kKeyCodeCount);
  for (const ButtonState& b : s.keys) putButtonState(w, b);
  for (const ButtonState& b : s.mouse) putButtonState(w, b);
  w.varint(s.axisSources.size());
  for (const auto& [name, value] : s.axisSources) {
    w.text(name);
    w.f32(value);
  }
  w.f32(s.horizontal.value);
  w.f32(s.vertical.value);
  w.f64(s.smoothedAt);
  for (float v : {s.acceleration.x, s.acceleration.y, s.acceleration.z, s.mousePosition.x, s.mousePosition.y}) w.f32(v);
  w.varint(s.touchRecords.size());
  for (const TouchRecord& r : s.touchRecords) {
    w.svarint(r.touch.fingerId);
    for (float v : {r.touch.position.x, r.touch.position.y, r.touch.deltaPosition.x, r.touch.deltaPosition.y}) w.f32(v);
    w.u8(static_cast<std::uint8_t>(r.touch.phase));
    // Bit 0 is a pending end and bit 1 a pending cancel, so 3 means both.
    w.u8(static_cast<std::uint8_t>((r.endPending ? 1 : 0) | (r.cancelPending ? 2 : 0)));
  }
  w.varint(static_cast<std::uint64_t>(s.screenWidth));
  w.varint(static_cast<std::uint64_t>(s.screenHeight));
  return w.bytes();
}

// Reads into a local State and replaces the live one only after the last check, so a refused input
// leaves everything as it was.
bool Input::loadState(std::string_view bytes) {
  ByteReader r(bytes);
  State s;
  if (r.varint() != static_cast<std::uint64_t>(kKeyCodeCount)) return false;
  for (ButtonState& b : s.keys) {
    readButtonState(r, b);
    if (b.held) ++s.keysHeld;
    notePress(s, b.down);
  }
  for (ButtonState& b : s.mouse) readButtonState(r, b);
  std::uint64_t axes = r.varint();
  if (axes > kMaxStateAxes) return false;
  // A reader that has failed ends the loop early; the check after the screen size then refuses the
  // state.
  for (std::uint64_t i = 0; i < axes && !r.failed(); ++i) {
    std::string name = r.text(256);
    float v = r.f32();
    if (!std::isfinite(v)) return false;
    s.axisSources[name] = std::clamp(v, -1.0f, 1.0f);
  }
  s.horizontal.value = r.f32();
  s.vertical.value = r.f32();
  s.smoothedAt = r.f64();
  float f[5];
  for (float& v : f) v = r.f32();
  s.acceleration = {f[0], f[1], f[2]};
  s.mousePosition = {f[3], f[4]};
  std::uint64_t touches = r.varint();
  if (touches > kMaxStateTouches) return false;
  for (std::uint64_t i = 0; i < touches && !r.failed(); ++i) {
    TouchRecord t;
    t.touch.fingerId = static_cast<int>(r.svarint());
    float p[4];
    for (float& v : p) v = r.f32();
    t.touch.position = {p[0], p[1]};
    t.touch.deltaPosition = {p[2], p[3]};
    std::uint8_t phase = r.u8();
    // Checked before the cast, so that no number past the last phase becomes a TouchPhase.
    if (phase > static_cast<std::uint8_t>(TouchPhase::Canceled)) return false;
    t.touch.phase = static_cast<TouchPhase>(phase);
    std::uint8_t pending = r.u8();
    t.endPending = pending & 1;
    t.cancelPending = pending & 2;
    if (!finite(t.touch.position) || !finite(t.touch.deltaPosition)) return false;
    s.touchRecords.push_back(t);
  }
  std::uint64_t w = r.varint(), h = r.varint();
  // Leftover bytes are refused as well as missing ones, and the upper bound keeps the casts to int
  // in range.
  if (r.failed() || !r.atEnd() || w < 1 || h < 1 || w > 100000 || h > 100000) return false;
  s.screenWidth = static_cast<int>(w);
  s.screenHeight = static_cast<int>(h);
  // A NaN in a smoothed axis would stay there, as moveTowards cannot bring it back to a number.
  for (float v : {s.horizontal.value, s.vertical.value, s.acceleration.x, s.acceleration.y, s.acceleration.z})
    if (!std::isfinite(v) || std::fabs(v) > 100.0f) return false;
  if (!finite(s.mousePosition) || !std::isfinite(s.smoothedAt)) return false;
  state() = std::move(s);
  // Works on the live state, so it has to follow the assignment.
  rebuildTouches();
  return true;
}

void Input::reset() {
  State& s = state();
  s = State{};
  // With the default of 0, all the clock time before the reset would count as time to smooth over.
  s.smoothedAt = Time::clock().realTime;
}

}  // namespace engine

/*
 * Plays a script's events into the input state, one batch per poll. The constructor splits the
 * events into a frame-ordered and a time-ordered list of indices; each poll first releases the
 * keys pressed for one frame, then gathers what has come due from both lists and applies it. The
 * counters reach the run report through a pointer to the instance constructed last.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <vector>

#include "engine/input/InputTape.h"
#include "engine/log/Log.h"
#include "engine/platform/HouseAds.h"
#include "engine/scene/RunReport.h"

namespace engine {
namespace {
ScriptedInput* gCurrent = nullptr;

[[maybe_unused]] const bool kReported = RunReport::addContributor("input", [](Engine&, nlohmann::json& r) {
  if (!gCurrent) return;
  r["input"] = {{"eventsApplied", gCurrent->applied()},
                {"eventsPending", gCurrent->pending()},
                {"failedPresses", gCurrent->failedPresses()}};
});
}  // namespace

ScriptedInput::ScriptedInput(InputScript script) : script_(std::move(script)) {
  // Two queues in order of their time, each walked by a cursor, so a frame looks only at the
  // events that come due in it.
  for (std::size_t i = 0; i < script_.events.size(); ++i)
    (script_.events[i].frame >= 0 ? byFrame_ : byTime_).push_back(i);
  // Each cursor stops at the first event not yet due, so an unsorted list would hold back events
  // behind a later one.
  std::stable_sort(byFrame_.begin(), byFrame_.end(),
                   [this](std::size_t a, std::size_t b) { return script_.events[a].frame < script_.events[b].frame; });
  std::stable_sort(byTime_.begin(), byTime_.end(),
                   [this](std::size_t a, std::size_t b) { return script_.events[a].time < script_.events[b].time; });
  // Even if all events come due in one frame, poll() never has to grow the vector.
  due_.reserve(script_.events.size());
  if (script_.screenWidth > 0) Input::setScreenSize(script_.screenWidth, script_.screenHeight);
  gCurrent = this;
}

ScriptedInput::~ScriptedInput() {
  // A later instance may have taken the place already and must then stay registered.
  if (gCurrent == this) gCurrent = nullptr;
}

ScriptedInput* ScriptedInput::current() { return gCurrent; }

void ScriptedInput::poll() {
  double now = Time::clock().realTime;
  if (frame_ == 0) startReal_ = now;
  double elapsed = now - startReal_;
  // A KeyPress lasts from one poll to the next. Releasing before this frame's events leaves a key
  // that is pressed again now down, not up.
  for (KeyCode k : releaseNext_) Input::setKey(k, false);
  releaseNext_.clear();
  due_.clear();
  for (; nextFrame_ < byFrame_.size() && frame_ >= script_.events[byFrame_[nextFrame_]].frame; ++nextFrame_)
    due_.push_back(byFrame_[nextFrame_]);
  // The tolerance admits an event whose time is missed only by rounding, such as 0.1 against an
  // elapsed 0.0999999999999.
  for (; nextTime_ < byTime_.size() && elapsed + 1e-9 >= script_.events[byTime_[nextTime_]].time; ++nextTime_)
    due_.push_back(byTime_[nextTime_]);
  // Events due in the same frame apply in the order of the file.
  std::sort(due_.begin(), due_.end());
  for (std::size_t i : due_) {
    // Failed events count as well, so pending() reaches 0 once everything has been tried.
    ++applied_;
    apply(script_.events[i]);
  }
  ++frame_;
}

void ScriptedInput::apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::KeyDown: Input::setKey(e.key, true); break;
    case InputEvent::Kind::KeyUp: Input::setKey(e.key, false); break;
    case InputEvent::Kind::KeyPress:
      Input::setKey(e.key, true);
      releaseNext_.push_back(e.key);
      break;
    case InputEvent::Kind::Axis:
      for (const auto& [name, value] : e.axes) Input::setAxisSource(name, value);
      break;
    case InputEvent::Kind::Stick:
      if (!holdStick(e.name, e.position)) Log::warning("input script " + e.pointer + ": no stick named \"" + e.name + "\"");
      break;
    case InputEvent::Kind::Touch:
      if (e.phase == TouchPhase::Began) Input::beginTouch(e.finger, e.position);
      else if (e.phase == TouchPhase::Moved) Input::moveTouch(e.finger, e.position);
      else {
        // A final position goes in while the touch is still held, before it ends.
        if (e.hasPosition) Input::moveTouch(e.finger, e.position);
        Input::endTouch(e.finger, e.phase == TouchPhase::Canceled);
      }
      break;
    case InputEvent::Kind::Accel: Input::setAcceleration(e.acceleration); break;
    case InputEvent::Kind::Mouse:
      // The pointer moves first, so that a click lands at the event's own position.
      if (e.hasPosition) Input::setMousePosition(e.position);
      if (e.button >= 0) Input::setMouseButton(e.button, e.down);
      break;
    case InputEvent::Kind::Press: press(e); break;
    case InputEvent::Kind::Ads: HouseAds::instance().apply(e.ads); break;
  }
}

void ScriptedInput::press(const InputEvent& e) {
  std::string why = pressButton(e.node, e.component, e.call, e.arg);
  if (why.empty()) return;
  ++failedPresses_;
  Log::warning("input script " + e.pointer + ": " + why);
}

}  // namespace engine

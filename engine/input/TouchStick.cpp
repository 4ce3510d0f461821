/*
 * Turns touches into stick values and lets a controller read them by axis name. A stick claims a
 * finger in Update, follows it until it lifts, and keeps the offset from its centre as a vector of
 * length at most 1. A value held from outside takes precedence over the finger. The controller
 * asks the sticks below its node and returns the strongest answer.
 */
#include "engine/input/TouchStick.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// Shortens a long vector but keeps its direction: (3, 4) has length 5 and becomes (0.6, 0.8).
// Shorter ones, zero included, pass unchanged.
Vector2 clampUnit(Vector2 v) {
  float m = std::sqrt(v.x * v.x + v.y * v.y);
  return m > 1.0f ? v * (1.0f / m) : v;
}
}  // namespace

ENGINE_REGISTER_COMPONENT(TouchStick)

void TouchStick::describe(ClassBuilder<TouchStick>& c) {
  c.field("stickName", &TouchStick::stickName);
  c.field("horizontalAxisName", &TouchStick::horizontalAxisName);
  c.field("verticalAxisName", &TouchStick::verticalAxisName);
  c.field("center", &TouchStick::center);
  c.field("radius", &TouchStick::radius);
  c.field("horizontalEnabled", &TouchStick::horizontalEnabled);
  c.field("verticalEnabled", &TouchStick::verticalEnabled);
  c.method("EnableXAxis", &TouchStick::EnableXAxis);
  c.method("DisableXAxis", &TouchStick::DisableXAxis);
  c.method("EnableYAxis", &TouchStick::EnableYAxis);
  c.method("DisableYAxis", &TouchStick::DisableYAxis);
}

void TouchStick::Update() {
  // The centre and radius are laid out for an 800 by 480 screen and scaled to the real one.
  float sx = Input::screenWidth() / 800.0f;
  float sy = Input::screenHeight() / 480.0f;
  Vector2 c{center.x * sx, center.y * sy};
  // Scaling by height alone keeps the area a circle at any aspect ratio; the minimum of 1 keeps
  // the division below valid.
  float r = std::max(1.0f, radius * sy);
  const std::vector<Touch>& touches = Input::touches();
  // Only a touch that begins inside the circle is claimed; one that slides in later is ignored,
  // while a claimed finger may leave the circle.
  if (finger_ < 0) {
    for (const Touch& t : touches) {
      Vector2 d = t.position - c;
      if (t.phase == TouchPhase::Began && d.x * d.x + d.y * d.y <= r * r) {
        finger_ = t.fingerId;
        break;
      }
    }
  }
  if (finger_ < 0) return;
  auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == finger_; });
  // A finger that has vanished from the list counts as lifted, so the stick cannot stay deflected.
  if (it == touches.end() || it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) {
    finger_ = -1;
    touchValue_ = {};
    return;
  }
  // With r = 100, a finger 50 pixels right of the centre gives (0.5, 0).
  touchValue_ = clampUnit((it->position - c) * (1.0f / r));
}

void TouchStick::OnDisable() {
  finger_ = -1;
  touchValue_ = {};
}

void TouchStick::setAxisEnabled(Axis axis, bool enabled) {
  (axis == Axis::Horizontal ? horizontalEnabled : verticalEnabled) = enabled;
}

bool TouchStick::axisEnabled(Axis axis) const {
  return axis == Axis::Horizontal ? horizontalEnabled : verticalEnabled;
}

Vector2 TouchStick::rawValue() const {
  // A held value of (0, 0) means no hold and hands the stick back to the finger.
  return (heldValue_.x != 0.0f || heldValue_.y != 0.0f) ? heldValue_ : touchValue_;
}

float TouchStick::axisValue(Axis axis) const {
  if (!axisEnabled(axis)) return 0.0f;
  Vector2 v = rawValue();
  return axis == Axis::Horizontal ? v.x : v.y;
}

float TouchStick::axisValue(const std::string& name) const {
  if (name == horizontalAxisName) return axisValue(Axis::Horizontal);
  if (name == verticalAxisName) return axisValue(Axis::Vertical);
  return 0.0f;
}

void TouchStick::setHeldValue(Vector2 value) {
  // NaN fails the length comparison in clampUnit and would pass through it, so non-finite input
  // becomes zero, which ends the hold.
  if (!std::isfinite(value.x) || !std::isfinite(value.y)) value = {};
  heldValue_ = clampUnit(value);
}

ENGINE_REGISTER_COMPONENT(TouchController)

float TouchController::getAxis(const std::string& name) const {
  const unsigned long long components = scene().componentsVersion(), activity = Node::activityChangeCount();
  // Walking the children is repeated only after a change in the scene's components or in node
  // activity; until then the cached pointers are reused.
  if (sticksComponentsAt_ != components || sticksActivityAt_ != activity) {
    sticks_.clear();
    node().getComponentsInChildren<TouchStick>(sticks_);
    sticksComponentsAt_ = components;
    sticksActivityAt_ = activity;
  }
  float best = 0.0f;
  for (TouchStick* s : sticks_) {
    if (!s->isActiveAndEnabled()) continue;
    float v = s->axisValue(name);
    // Magnitude decides and the sign is kept: 0.3 and -0.8 give -0.8.
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}

TouchStick* TouchController::getStick(const std::string& stickName) const {
  // Refilled on every call and separate from sticks_, so this search leaves getAxis's cache
  // intact.
  allSticks_.clear();
  node().getComponentsInChildren<TouchStick>(allSticks_, true);
  for (TouchStick* s : allSticks_)
    if (s->stickName == stickName) return s;
  return nullptr;
}

}  // namespace engine

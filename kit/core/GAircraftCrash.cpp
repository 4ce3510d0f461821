// The crash detector: a hard velocity change between two steps, or coming to rest upside down.
#include "engine/time/Time.h"
#include "kit/core/GAircraft.h"

namespace kit {

void GAircraft::checkBreakOnFixedUpdate() {
  if (crashType == TCrashType::none) return;
  if (!(engine::Time::realtimeSinceStartup() > ignoreCrashUntil)) return;

  const float a = (rigidbodyVelocity - rigidbodyVelocity_lastValue).magnitude();
  if (isCrashed) {
    crashAcceleration1HoldTime_count = 0.0f;
    crashAcceleration2HoldTime_count = 0.0f;
  } else {
    // The counters grow by the physics clock's time, not by the step: once that clock has run past
    // the hold times, one step above a threshold is enough.
    const float t = engine::Time::fixedTime();
    crashAcceleration1HoldTime_count += t;
    crashAcceleration2HoldTime_count += t;
  }
  if (a > crashAcceleration1Threshold) {
    if (crashAcceleration1HoldTime_count > crashAcceleration1HoldTime) isCrashed = true;
  } else {
    crashAcceleration1HoldTime_count = 0.0f;
  }
  if (a > crashAcceleration2Threshold) {
    if (crashAcceleration2HoldTime_count > crashAcceleration2HoldTime) isCrashed = true;
  } else {
    crashAcceleration2HoldTime_count = 0.0f;
  }
  if (a < crashAccelerationFlippedThreshold && transform().up().y < 0.0f) isCrashed = true;
}

}  // namespace kit

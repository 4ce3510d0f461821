/*
 * Clock does the arithmetic and Time forwards to whichever Clock is bound, or to a fallback. A
 * frame calls beginFrame() first, then wraps each fixed step it returned in beginFixedStep() and
 * endFixedStep(); between those two, deltaTime() and time() answer with the physics values.
 */
#include "engine/time/Time.h"

#include <cmath>

namespace engine {
namespace {
Clock gFallback;
Clock* gClock = &gFallback;
}  // namespace

int Clock::beginFrame(float realSeconds) {
  if (!(realSeconds >= 0.0f) || !std::isfinite(realSeconds)) realSeconds = 0.0f;
  ++frameCount;
  unscaledFrameDelta = realSeconds;
  realTime += realSeconds;
  float scaled = realSeconds * timeScale;
  if (scaled > maximumDeltaTime) scaled = maximumDeltaTime;
  frameDelta = scaled;
  gameTime += scaled;
  if (timeScale <= 0.0f || fixedDeltaTime <= 0.0f) return 0;
  fixedAccumulator += scaled;
  // A tiny tolerance keeps 0.02 s frames from dropping a step to rounding.
  int steps = static_cast<int>(std::floor((fixedAccumulator + 1e-7) / fixedDeltaTime));
  if (steps < 0) steps = 0;
  // The remainder carries over: with 0.02 s steps, a 0.05 s frame gives 2 steps and leaves 0.01,
  // and the next such frame gives 3.
  fixedAccumulator -= steps * static_cast<double>(fixedDeltaTime);
  if (fixedAccumulator < 0.0) fixedAccumulator = 0.0;
  return steps;
}

void Clock::beginFixedStep() { inFixedStep = true; }

void Clock::endFixedStep() {
  // Advanced only here, so code inside a step reads the time at which the step began.
  fixedTime += fixedDeltaTime;
  ++fixedStepCount;
  inFixedStep = false;
}

void Clock::reset() { *this = Clock{}; }

float Time::deltaTime() { return gClock->inFixedStep ? gClock->fixedDeltaTime : gClock->frameDelta; }
float Time::unscaledDeltaTime() { return gClock->unscaledFrameDelta; }
float Time::fixedDeltaTime() { return gClock->fixedDeltaTime; }
void Time::setFixedDeltaTime(float s) {
  if (s > 0.0f && std::isfinite(s)) gClock->fixedDeltaTime = s;
}
float Time::time() {
  return static_cast<float>(gClock->inFixedStep ? gClock->fixedTime : gClock->gameTime);
}
float Time::fixedTime() { return static_cast<float>(gClock->fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(gClock->realTime); }
float Time::timeScale() { return gClock->timeScale; }
void Time::setTimeScale(float s) { gClock->timeScale = (s >= 0.0f && std::isfinite(s)) ? s : 0.0f; }
long long Time::frameCount() { return gClock->frameCount; }
Clock& Time::clock() { return *gClock; }
// Null goes back to the fallback, so gClock never becomes null.
void Time::bind(Clock* c) { gClock = c ? c : &gFallback; }

}  // namespace engine

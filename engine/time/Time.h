#pragma once
// The engine's clocks. Game time is real time scaled by timeScale; the physics clock advances by
// fixed steps only; real time ignores the scale. Reads go to the running engine's clock.

namespace engine {

class Clock {
 public:
  float fixedDeltaTime = 0.02f;       ///< s per physics step
  float maximumDeltaTime = 0.3333f;   ///< s of game time one frame may advance at most
  float timeScale = 1.0f;

  // State, advanced by the engine's frame loop.
  double gameTime = 0.0;              ///< s, scaled
  double fixedTime = 0.0;             ///< s, physics clock
  double realTime = 0.0;              ///< s since start, unscaled
  float frameDelta = 0.0f;            ///< s, scaled duration of the current frame
  float unscaledFrameDelta = 0.0f;    ///< s
  long long frameCount = 0;
  long long fixedStepCount = 0;
  bool inFixedStep = false;
  double fixedAccumulator = 0.0;

  /// Starts a frame of `realSeconds`; returns how many fixed steps it holds.
  int beginFrame(float realSeconds);
  void beginFixedStep();
  void endFixedStep();
  void reset();
};

/// Static access to the running engine's clock, the way components read time.
class Time {
 public:
  /// Frame duration (s); inside FixedUpdate it is the fixed step.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float seconds);
  /// Game time (s); inside FixedUpdate it is the physics time.
  static float time();
  static float fixedTime();
  static float realtimeSinceStartup();
  static float timeScale();
  /// Negative or non-finite values are refused and read as 0.
  static void setTimeScale(float scale);
  static long long frameCount();

  static Clock& clock();
  static void bind(Clock* clock);
};

}  // namespace engine

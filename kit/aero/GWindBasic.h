#pragma once
// The scene's one wind field: a steady, gusting wind from the wind zone that started last, plus a
// short radial blow (a pressure wave) that explosions start. Every consumer asks `windAt`.
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace kit {

/// A source of steady wind; the wind zone that started last serves as the manager.
class GWindInterface {
 public:
  virtual ~GWindInterface() = default;
  /// World-frame wind at `position`, m/s.
  virtual engine::Vector3 windAtImplementation(const engine::Vector3& position) = 0;
};

class GWindBasic : public engine::Component, public GWindInterface {
  ENGINE_COMPONENT(GWindBasic)
 public:
  float biasSpeed = 1.0f;             ///< m/s, base speed
  float gust1Speed = 2.0f;            ///< m/s, peak of the first gust
  float gust1TimesPerSecond = 0.1f;   ///< rad per second of the gust clock
  float gust2Speed = 2.0f;            ///< m/s
  float gust2TimesPerSecond = 0.03f;  ///< rad/s

  static void describe(engine::ClassBuilder<GWindBasic>& c);

  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  engine::Vector3 windAtImplementation(const engine::Vector3& position) override;
  /// The zone's current steady speed, m/s.
  float calcWindForce() const;

  /// Steady wind plus blow at a world position, m/s.
  static engine::Vector3 windAt(const engine::Vector3& position);
  /// Starts a blow, replacing the current one; strength in m/s at unit distance, duration in s
  /// of real time.
  static bool blowSet(const engine::Vector3& blowSource, float blowAmmount, float blowDuration, float blowFrequency,
                      float blowDistanceExponent);
  /// True while windAt gives one answer for one point all through a physics step once asked
  /// in it: no manager, or a zone of this class (a custom wind source might vary by the call).
  static bool steadyWithinAStep();
  /// Back to the state of a fresh process (no manager, no wind, no blow).
  static void reset();

  float gustClock() const { return gust_t; }
  /// The steady wind the last stepped zone set, m/s.
  static engine::Vector3 lastWind() { return globalWindSpeed; }

  // Class-level state; the wind outlives scenes by design.
  static GWindInterface* windManager;
  static float blowPeak;
  static float blowAmmount;
  static float blowDuration;
  static float blowTime;
  static float blowLastTime;
  static float blowFrequency;
  static float blowDistanceExponent;

 private:
  void publish();

  float gust_t = 0.0f;  ///< s, gust clock

  static engine::Vector3 globalWindSpeed;
  static engine::Vector3 blowSource;
};

/// The zone under its second name; behaves identically.
class GSurfaceWindZone : public GWindBasic {
  ENGINE_COMPONENT(GSurfaceWindZone)
 public:
  using BaseComponent = GWindBasic;
};

}  // namespace kit

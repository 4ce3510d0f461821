#pragma once
// Events that happen to the player rather than goals: view shakes on camera nodes (`Turbulence`,
// `Shaking`, `damageShake`: one design, three switches), the volumes that switch them on, the
// plane-damage event (fire, a roll, the order to land) and the camera shown at its safe landing.
#include <string>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {
class Text;
}

namespace game {

/// The shared shake: random offsets around the place (under its parent) the node had when it first started, for
/// `timeOfShake` seconds of enabled physics steps in the component's whole life.
class CameraShake : public engine::Component {
 public:
  static constexpr float kSliver = 1e-4f;  ///< s; a rest this small counts as run out
  engine::Vector3 axisShakeMin;
  engine::Vector3 axisShakeMax;
  float timeOfShake = 0.0f;  ///< s left; the designer value is the shake's length

  void Start() override;
  void FixedUpdate() override;
  void ShakeCamera(float shakeTime);

  bool shaking() const { return shake; }
  const engine::Vector3& centre() const { return startPos; }

 protected:
  template <class T>
  static void describeShake(engine::ClassBuilder<T>& c) {
    c.field("axisShakeMin", &CameraShake::axisShakeMin);
    c.field("axisShakeMax", &CameraShake::axisShakeMax);
    c.field("timeOfShake", &CameraShake::timeOfShake);
    c.method("ShakeCamera", &CameraShake::ShakeCamera);
  }

 private:
  float timeOfShakeStore = 0.0f;
  bool shake = false;
  engine::Vector3 startPos;
};

class Turbulence : public CameraShake {
  ENGINE_COMPONENT(Turbulence)
 public:
  static void describe(engine::ClassBuilder<Turbulence>& c) { describeShake(c); }
};

class Shaking : public CameraShake {
  ENGINE_COMPONENT(Shaking)
 public:
  static void describe(engine::ClassBuilder<Shaking>& c) { describeShake(c); }
};

class damageShake : public CameraShake {
  ENGINE_COMPONENT(damageShake)
 public:
  static void describe(engine::ClassBuilder<damageShake>& c) { describeShake(c); }
};

class TurbulenceEnable : public engine::Component {
  ENGINE_COMPONENT(TurbulenceEnable)

 public:
  static constexpr float kSeconds = 2.5f;
  engine::Ref<engine::Node> Camera;
  engine::Ref<engine::Node> CockpitCamera;

  static void describe(engine::ClassBuilder<TurbulenceEnable>& c);
  void OnTriggerEnter(engine::Collider& other) override;
  void TurbulenceDisable();
};

class ShakingEnable : public engine::Component {
  ENGINE_COMPONENT(ShakingEnable)

 public:
  static constexpr float kSeconds = 0.3f;
  engine::Ref<engine::Node> Camera;

  static void describe(engine::ClassBuilder<ShakingEnable>& c);
  void OnTriggerEnter(engine::Collider& other) override;
  void TurbulenceDisable();
};

class planeDamage : public engine::Component {
  ENGINE_COMPONENT(planeDamage)

 public:
  static constexpr float kFireDelay = 0.8f;   ///< s from the entry to the fire
  static constexpr float kTextSeconds = 6.0f;  ///< s the order stays on screen
  static constexpr float kRollDegrees = 20.0f;
  static constexpr const char* kFirstLevelText = "Use Yoke/Control Wheel For Emergency Landing Directly.";
  static constexpr const char* kText = "Emergency Land Directly.";

  engine::Ref<engine::Node> Fireparticlz;
  engine::Ref<engine::Node> Stromparticlz;
  engine::Ref<engine::Node> EmergenyLanding;
  engine::Ref<engine::Node> Fire;
  engine::Ref<engine::Node> player;
  engine::Ref<engine::Text> EmergencyText;
  engine::Ref<engine::Node> Camera;

  static void describe(engine::ClassBuilder<planeDamage>& c);
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void TurbulenceDisable();
  void LateUpda();
  void ResetUp();

  /// Damage events begun in this scene (the validator's autopilot reads it to land at once).
  static int events;
  static void resetStatics() { events = 0; }
};

class planeDamageMissionComplete : public engine::Component {
  ENGINE_COMPONENT(planeDamageMissionComplete)

 public:
  engine::Ref<engine::Node> Camera;

  static void describe(engine::ClassBuilder<planeDamageMissionComplete>& c);
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void LateUpda() {}
};

}  // namespace game

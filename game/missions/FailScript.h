#pragma once
// The boundary of the allowed flight area: leaving it starts a turn-back warning and a countdown
// that fails the level at zero; coming back stops the countdown. `PlaneWithOutDetectedScript` is
// the same warning without the failure.
#include "engine/scene/Component.h"

namespace engine {
class GUIText;
}

namespace game {

class GameLogic;

/// The turn-back warning's text, fade-in over the first second and fade-out before ten.
struct TurnBackWarning {
  static constexpr const char* kText = "WARNNING: Please Turn back your plane! \nGo back within 20 times!";
  /// Adds `dt` to `showTime` (while under 10 s) and sets `label`'s alpha and text; false once over.
  static bool advance(float& showTime, float dt, engine::GUIText* label);
};

class FailScript : public engine::Component {
  ENGINE_COMPONENT(FailScript)

 public:
  engine::Ref<engine::GUIText> warning_text;
  engine::Ref<engine::GUIText> timer_text;
  float StartTime = 0.0f;    ///< s of the physics clock at which the countdown reaches zero
  float startDelay = 20.0f;  ///< s, length of the countdown

  static void describe(engine::ClassBuilder<FailScript>& c);
  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  bool counting() const { return flag && StartTime > 0.0f; }
  int secondsLeft() const { return sec; }
  float warningShown() const { return showTime; }

 private:
  float showTime = 0.0f;
  int sec = 0;
  bool flag = false;
  bool failed_ = false;
  engine::Ref<GameLogic> gameLogic;
};

class PlaneWithOutDetectedScript : public engine::Component {
  ENGINE_COMPONENT(PlaneWithOutDetectedScript)

 public:
  bool flag = false;
  float StartTime = 0.0f;
  float startDelay = 20.0f;
  engine::Ref<engine::GUIText> _planeBack;
  engine::Ref<engine::GUIText> timeText;

  static void describe(engine::ClassBuilder<PlaneWithOutDetectedScript>& c);
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  float showTime = 0.0f;
  int sec = 0;
};

}  // namespace game

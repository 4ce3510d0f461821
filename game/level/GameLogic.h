#pragma once
// The level's state machine on the node "GameControl": the start countdown that holds the plane,
// the fade timer, the level's end, and the gear speed tables the plane controller flies by.
#include "engine/scene/Component.h"

namespace engine {
class AudioSource;
}

namespace game {

class PlaneController;
class Gui;
class GameManager;

class GameLogic : public engine::Component {
  ENGINE_COMPONENT(GameLogic)

 public:
  enum class enumGameState : int { Menu = 0, Starting = 1, Ingame = 2, Failed = 3, Win = 4, End = 5, EndWin = 6 };

  enumGameState gameState = enumGameState::Menu;
  float startDelay = 5.0f;  ///< s of countdown
  float startTime = 0.0f;   ///< s of physics time at which Starting turns Ingame
  float fadeTime = 2.0f;    ///< s
  float fadeTimer = 0.0f;   ///< s left of the running fade
  bool fadeIn = true;
  bool fading = false;
  engine::Ref<engine::Node> main;
  engine::Ref<engine::Node> roomcamera;
  engine::Ref<engine::Node> airplane;
  engine::Ref<engine::Node> touchsteer;
  engine::Ref<engine::Node> leftbutton;
  engine::Ref<engine::Node> Rightbutton;
  engine::AssetRef failSound;
  engine::Ref<engine::AudioSource> otherAudioSource;
  /// The altimeter; its float field "Altitude" is cleared on a restart during the countdown.
  engine::Ref<engine::Node> altitude;
  engine::Ref<PlaneController> planecontrol;
  engine::Ref<Gui> gui;

  /// Pitch inversion of the plane controller's climb command; nothing changes it.
  static bool invertAxis;
  /// Target ground speed (m/s) per gear lever position on the airfield.
  static constexpr int groundSpeedLevel[5] = {0, 4, 6, 10, 12};
  /// Base of the target air speed (m/s, times 2.2) per gear lever position in the air.
  static constexpr int airSpeedLevel[5] = {2, 6, 12, 14, 16};

  static void describe(engine::ClassBuilder<GameLogic>& c);

  /// The live GameLogic of the loaded scene, looked up on every call; null if none.
  static GameLogic* Instance();
  static void resetStatics();

  void Start() override;
  void Update() override;

  void StartGame();
  void LevelEnd();
  void NextLevel();
  void RestartLevel();
  void ScreenFade(bool fadingIn);
  void ControlsHide(bool show);
  void TilteButtonsEnable();
  void TilteButtonsDisable();
  void SpeedLowSound();

  bool isState(enumGameState s) const { return gameState == s; }
  static const char* stateName(enumGameState s);

 private:
  void startFadeIn();
  void clearAltimeterAndPlan();
  void freezePlane();
  static GameLogic* instance;
};

/// "won", "failed" or "running" (a crash shows Win until its GameOver turns it Failed).
const char* levelOutcome(const GameLogic& logic, const GameManager* gm);

}  // namespace game

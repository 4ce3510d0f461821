#pragma once
// The in-level screen layer on the node "GUI": the start countdown and the engine-start prompt,
// the reaction to the level's end and failure, and the actions of the level's panels.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class GUIText;
class Text;
}  // namespace engine

namespace game {

class GameLogic;
class PlaneController;

class Gui : public engine::Component {
  ENGINE_COMPONENT(Gui)

 public:
  std::string skin = "HUD";  ///< the GUI skin of the immediate-mode drawing, by name
  engine::Ref<engine::Node> radar;
  engine::Ref<engine::Node> Touch_control;
  engine::Ref<engine::Node> PausePanel;
  /// The scene's quit confirmation, shown by `quitButtonPress` and hidden by `No_Button`.
  engine::Ref<engine::Node> QuitPanel;
  /// The settings screen (a SettingsMenu), opened from the pause panel.
  engine::Ref<engine::Node> SettingsPanel;
  engine::Ref<engine::Node> mainarrow;
  std::vector<engine::Ref<engine::Node>> _camera_obj;
  engine::Ref<engine::GUIText> EngineStarting;
  engine::Ref<engine::GUIText> timeCount;
  engine::Ref<engine::GUIText> Notify_str;
  engine::Ref<engine::Text> Notify;
  bool timeLimit = false;
  engine::Ref<engine::Node> TimeDownMenu;

  bool hide_state = true;
  float ShowTime = 0.0f;     ///< s, age of the engine-start prompt
  float elapsedTime = 0.0f;  ///< s of level time
  int sec = 0;               ///< whole seconds left of the start countdown
  std::string strLabel;
  int currentActiveObject = 0;
  engine::Ref<GameLogic> gameLogic;
  engine::Ref<PlaneController> planesound;

  /// The notice line of the clock warning, as shown (mirrored into `Notify`).
  std::string notifyText;

  static void describe(engine::ClassBuilder<Gui>& c);

  /// The live HUD of the loaded scene, or null.
  static Gui* Instance();
  static void resetStatics();

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnGUI() override;

  void LimitedTime();
  void ResetText();
  void ResetDone();
  void SoundTime();
  void setElapseTime(float value);

  void pauseButtonPress();
  void resumeButton();
  void quitButtonPress();
  void MainMenuButtonPress();
  void Yes_Button();
  void No_Button();
  /// The quit confirmation's way back: closes it and, if the level was in play, resumes it.
  void BackToLevel();
  /// From the pause panel: the settings, which lead back to it.
  void openSettings();
  void congButtonPress();
  void retryButtonPress();
  void retryTime();
  void NextButton();
  void NextRescueButton();
  void camera_button();
  void limit();

  static const char* limitedTimeText() { return "Time\x60s Up, Quick!"; }

 private:
  float pausedTimeScale_ = 1.0f;  // the scale to go back to (a slow motion stays slow after a pause)
  /// What both next-level buttons do before their scene load.
  void leaveForNextLevel();
  static void setActive(const engine::Ref<engine::Node>& node, bool on);
  static void clear(const engine::Ref<engine::GUIText>& text);
  void setNotify(const std::string& text);
  void clearPlaneNotices();
  void playEngine();
  static void hideRectangleBanner();
  static Gui* instance;
};

}  // namespace game

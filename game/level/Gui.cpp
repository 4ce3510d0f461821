/*
 * Runs the HUD inside a level: the start countdown, the gear prompt, the pause, quit and settings
 * panels, and the steps for replaying or leaving a level. The state held by gameLogic decides what
 * FixedUpdate and OnGUI do, while the button handlers switch panels, hide_state, the time scale
 * and the global audio pause. Time scale and audio pause are engine-wide, so a handler that leaves
 * a paused level has to consider both. Start finds the GameLogic and PlaneController by node name,
 * and the code here copes with either being absent.
 */
#include "game/level/Gui.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/gui/CanvasUI.h"
#include "engine/gui/GUI.h"
#include "engine/gui/ScreenSpace.h"
#include "engine/input/Input.h"
#include "engine/platform/Analytics.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "game/flow/LevelNumbring.h"
#include "game/flow/MainMenu.h"
#include "game/flow/Settings.h"
#include "game/flow/SettingsMenu.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/level/PlaneController.h"
#include "game/services/AdManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Gui)

Gui* Gui::instance = nullptr;

using State = GameLogic::enumGameState;

void Gui::describe(engine::ClassBuilder<Gui>& c) {
  c.field("skin", &Gui::skin);
  c.field("radar", &Gui::radar);
  c.field("Touch_control", &Gui::Touch_control);
  c.field("PausePanel", &Gui::PausePanel);
  c.field("QuitPanel", &Gui::QuitPanel);
  c.field("SettingsPanel", &Gui::SettingsPanel);
  c.field("mainarrow", &Gui::mainarrow);
  c.field("_camera_obj", &Gui::_camera_obj);
  c.field("EngineStarting", &Gui::EngineStarting);
  c.field("timeCount", &Gui::timeCount);
  c.field("Notify_str", &Gui::Notify_str);
  c.field("Notify", &Gui::Notify);
  c.field("timeLimit", &Gui::timeLimit);
  c.field("TimeDownMenu", &Gui::TimeDownMenu);
  c.field("hide_state", &Gui::hide_state);
  c.field("currentActiveObject", &Gui::currentActiveObject);
  // SoundTime, ResetDone and retryTime are also scheduled by name through invoke(), so renaming
  // one means changing its strings as well.
  c.method("LimitedTime", &Gui::LimitedTime);
  c.method("ResetText", &Gui::ResetText);
  c.method("ResetDone", &Gui::ResetDone);
  c.method("SoundTime", &Gui::SoundTime);
  c.method("setElapseTime", &Gui::setElapseTime);
  c.method("pauseButtonPress", &Gui::pauseButtonPress);
  c.method("resumeButton", &Gui::resumeButton);
  c.method("quitButtonPress", &Gui::quitButtonPress);
  c.method("MainMenuButtonPress", &Gui::MainMenuButtonPress);
  c.method("Yes_Button", &Gui::Yes_Button);
  c.method("No_Button", &Gui::No_Button);
  c.method("BackToLevel", &Gui::BackToLevel);
  c.method("openSettings", &Gui::openSettings);
  c.method("congButtonPress", &Gui::congButtonPress);
  c.method("retryButtonPress", &Gui::retryButtonPress);
  c.method("retryTime", &Gui::retryTime);
  c.method("NextButton", &Gui::NextButton);
  c.method("NextRescueButton", &Gui::NextRescueButton);
  c.method("camera_button", &Gui::camera_button);
  c.method("limit", &Gui::limit);
}

Gui* Gui::Instance() {
  engine::Engine* engine = engine::Engine::find();
  // The scene is searched on every call, so a pointer from an unloaded scene is never handed out;
  // the static merely records the last result.
  instance = engine ? engine->scene().findFirst<Gui>() : nullptr;
  return instance;
}

void Gui::resetStatics() { instance = nullptr; }

// Panels are optional references. This helper and the next skip null ones, so handlers can switch
// a whole set without checks of their own.
void Gui::setActive(const engine::Ref<engine::Node>& node, bool on) {
  if (node) node->setActive(on);
}

void Gui::clear(const engine::Ref<engine::GUIText>& text) {
  if (text) text->text.clear();
}

void Gui::setNotify(const std::string& text) {
  // The text is kept apart from the widget, so the current notice is known even when Notify is not
  // assigned.
  notifyText = text;
  if (Notify) Notify->text = text;
}

void Gui::clearPlaneNotices() {
  if (planesound) planesound->ResetUp();
}

void Gui::playEngine() {
  if (planesound && planesound->engineAudioSource) planesound->engineAudioSource->Play();
}

void Gui::hideRectangleBanner() {
  if (AdManager* ads = AdManager::Instance()) ads->HideTamarinBannerRectangle();
}

void Gui::Start() {
  Settings::current();  // a level started directly still plays with the player's mix
  engine::Scene& s = scene();
  if (engine::Node* n = s.findNode("GameControl", true)) gameLogic = n->getComponent<GameLogic>();
  if (engine::Node* n = s.findNode("plane", true)) planesound = n->getComponent<PlaneController>();
  setNotify("");
  setActive(TimeDownMenu, timeLimit);
  // The panels are closed here whatever state the scene was saved in.
  setActive(PausePanel, false);
  setActive(QuitPanel, false);
  setActive(SettingsPanel, false);
  hideRectangleBanner();
}

void Gui::Update() {
  // The back key never throws a level away at one press: it asks first, and asks back out.
  if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
  // The topmost panel gets the key first: settings close, the quit question is taken back, and
  // only with neither open is the question asked.
  if (SettingsPanel && SettingsPanel->activeInHierarchy()) {
    if (auto* menu = SettingsPanel->getComponent<SettingsMenu>()) menu->Close();
  } else if (QuitPanel && QuitPanel->activeInHierarchy()) {
    BackToLevel();
  } else {
    // Pausing comes before the question because it sets the time scale to 0, which BackToLevel
    // later checks to decide whether to resume. A missing gameLogic counts as playing. After a win
    // or failure the question opens without a pause.
    const bool playing = !gameLogic || gameLogic->gameState == State::Starting || gameLogic->gameState == State::Ingame;
    if (playing && !(PausePanel && PausePanel->activeInHierarchy())) pauseButtonPress();
    quitButtonPress();
  }
}

void Gui::FixedUpdate() {
  elapsedTime += engine::Time::deltaTime();
  if (!gameLogic) return;
  // These branches run on every fixed step while the state lasts, so what they do must bear
  // repeating.
  if (gameLogic->gameState == State::Win) {
    engine::AudioSource::setGlobalPause(true);
    setActive(radar, false);
    setActive(Touch_control, false);
    SoundTime();
  } else if (gameLogic->gameState == State::Failed) {
    setActive(radar, false);
    hide_state = false;
    gameLogic->ControlsHide(true);
    // Without the isInvoking check each step would queue another call. The delay lets the engine
    // be heard for 1.5 s after the failure.
    if (!isInvoking("SoundTime")) invoke("SoundTime", 1.5f);
  }
}

void Gui::OnGUI() {
  engine::GUI::setSkin(&engine::GUISkin::find(skin));
  // The speed dial leaves the content colour black for its own labels; the HUD's texts keep theirs.
  engine::GUI::contentColor = engine::Color{1, 1, 1, 1};
  if (!gameLogic) return;
  const float W = static_cast<float>(engine::GUI::screenWidth());
  const float H = static_cast<float>(engine::GUI::screenHeight());
  if (gameLogic->gameState == State::Starting) {
    // pauseButtonPress clears hide_state, which keeps the countdown from being drawn over the
    // pause panel.
    if (!hide_state) return;
    // The cast drops the fraction: 3.8 s left shows 3. Below one second sec is 0 and the label
    // keeps its last number, so the countdown ends on 1 rather than 0.
    sec = static_cast<int>(gameLogic->startTime - engine::Time::fixedTime());
    if (sec != 0) strLabel = std::to_string(sec);
    engine::GUIStyle big = engine::GUI::skin().label;
    // The font is 96 pixels on a 480-row screen and grows with the height, to 144 on 720 rows.
    big.fontSize = static_cast<int>(std::floor(96.0f * H / 480.0f));
    big.alignment = engine::TextAnchor::MiddleCenter;
    // The rectangle leans right of centre by 50 pixels; the label is centred in it.
    engine::GUI::Label({0.5f * W - 250.0f, 0.25f * H - 50.0f, 600.0f, 300.0f}, strLabel, big);
  } else if (gameLogic->gameState == State::Ingame) {
    if (ShowTime < 8.0f) {
      ShowTime += engine::Time::deltaTime();
      if (EngineStarting) {
        engine::Color c = EngineStarting->color;
        // Alpha follows the timer, so the prompt is fully opaque after 1 s. From 5 s on it is 7.3
        // minus the timer: back down to 1 at 6.3 s and gone at 7.3 s.
        if (ShowTime < 5.0f) c.a = ShowTime;
        else if (ShowTime > 5.0f && ShowTime < 8.0f) c.a = 8.0f - ShowTime - 0.7f;
        EngineStarting->color = c;
        EngineStarting->text = "Lift Up The GEAR!";
      }
    }
  }
}

void Gui::LimitedTime() {
  setNotify(limitedTimeText());
  // The clock warns on every frame; each warning restarts the 3 s, so the notice stays up while
  // the warnings last instead of an older call clearing it right after it is set.
  cancelInvoke("ResetDone");
  invoke("ResetDone", 3.0f);
}

void Gui::ResetText() { invoke("ResetDone", 3.0f); }
void Gui::ResetDone() { setNotify(""); }

// Also drops the clip, so playEngine has nothing to play on this source until a clip is assigned
// again.
void Gui::SoundTime() {
  if (planesound && planesound->engineAudioSource) {
    planesound->engineAudioSource->Stop();
    planesound->engineAudioSource->clip = {};
  }
}

void Gui::setElapseTime(float value) { elapsedTime = value; }

void Gui::pauseButtonPress() {
  // Only a running speed is remembered. Were a second press during a pause to store 0,
  // resumeButton would restore 0 and the level would stay frozen.
  if (engine::Time::timeScale() > 0.0f) pausedTimeScale_ = engine::Time::timeScale();
  engine::Time::setTimeScale(0.0f);
  setActive(PausePanel, true);
  setActive(radar, false);
  setActive(Touch_control, false);
  hide_state = false;
  // The prompt is drawn above the canvas; it would stand over the pause panel.
  if (EngineStarting) EngineStarting->node().setActive(false);
  if (planesound && planesound->engineAudioSource) planesound->engineAudioSource->Stop();
  engine::AudioSource::setGlobalPause(true);
  engine::Analytics::customEvent("GamePause");
}

// Mirrors pauseButtonPress. The engine sound was stopped there, not just paused, so lifting the
// global pause is not enough and it has to be played again.
void Gui::resumeButton() {
  engine::AudioSource::setGlobalPause(false);
  setActive(PausePanel, false);
  setActive(radar, true);
  setActive(Touch_control, true);
  hide_state = true;
  if (EngineStarting) EngineStarting->node().setActive(true);
  engine::Time::setTimeScale(pausedTimeScale_);
  // Back to the default, so a resume that follows no saved pause runs at normal speed.
  pausedTimeScale_ = 1.0f;
  playEngine();
  hideRectangleBanner();
}

// The time scale is left alone, so a paused level stays frozen behind the question.
void Gui::quitButtonPress() {
  setActive(PausePanel, false);
  setActive(QuitPanel, true);
}

void Gui::MainMenuButtonPress() {
  // 0 marks a plain return to the menu; NextButton stores 1 under the same key.
  engine::Prefs::setInt("nextlevelplay", 0);
  // The scale would otherwise carry the pause over into the menu scene.
  engine::Time::setTimeScale(1.0f);
  engine::Engine::current().scenes().loadScene("Main");
}

void Gui::Yes_Button() { MainMenuButtonPress(); }

// Restarts the level instead of continuing it; BackToLevel is the handler that resumes.
void Gui::No_Button() {
  setActive(QuitPanel, false);
  if (gameLogic) gameLogic->RestartLevel();
  clear(timeCount);
  clear(Notify_str);
  clearPlaneNotices();
  setActive(Touch_control, true);
  engine::Time::setTimeScale(1.0f);
  hide_state = true;
  playEngine();
}

void Gui::openSettings() {
  // Leaving early keeps the pause panel up; otherwise it would be hidden with nothing in its
  // place.
  if (!SettingsPanel) return;
  // Set before the settings open, so that closing them can lead back to the pause panel.
  if (auto* menu = SettingsPanel->getComponent<SettingsMenu>()) menu->returnTo = PausePanel;
  setActive(PausePanel, false);
  setActive(SettingsPanel, true);
}

// The time scale serves as the paused flag. The exact comparison holds because pauseButtonPress
// stores exactly 0.
void Gui::BackToLevel() {
  setActive(QuitPanel, false);
  // Over a result panel the level is over; only a level that was paused goes on.
  if (engine::Time::timeScale() == 0.0f) resumeButton();
}

void Gui::congButtonPress() {
  playEngine();
  engine::AudioSource::setGlobalPause(false);
}

void Gui::retryButtonPress() {
  clear(timeCount);
  clear(Notify_str);
  clear(EngineStarting);
  if (gameLogic) gameLogic->RestartLevel();
  setActive(PausePanel, false);
  ShowTime = 0.0f;
  // Needed because a replay can start from the pause panel, where time stands still; the audio
  // pause is lifted further down for the same reason.
  engine::Time::setTimeScale(1.0f);
  clearPlaneNotices();
  invoke("retryTime", 1.5f);
  if (planesound && planesound->engineAudioSource) {
    planesound->engineAudioSource->volume = 0.0f;
    planesound->engineAudioSource->pitch = 1.0f;
  }
  engine::AudioSource::setGlobalPause(false);
  hideRectangleBanner();
  // The restart reloads the scene after this frame, which takes the scheduled retryTime with the
  // old HUD; the replay is counted here so that it is not lost with it.
  engine::Analytics::customEvent("Level Replay");
}

void Gui::retryTime() {
  setActive(Touch_control, true);
  setActive(radar, true);
  hide_state = true;
  playEngine();
  hideRectangleBanner();
}

// The part shared by both ways to the next level. It loads no scene and leaves CurrentLevel alone,
// so NextLevel still runs under the finished level's number; the callers request the load and then
// raise the number.
void Gui::leaveForNextLevel() {
  setActive(Touch_control, false);
  ShowTime = 0.0f;
  clear(Notify_str);
  clear(timeCount);
  if (gameLogic) {
    gameLogic->ControlsHide(false);
    gameLogic->NextLevel();
  }
  if (planesound && planesound->engineAudioSource) {
    planesound->engineAudioSource->volume = 0.0f;
    planesound->engineAudioSource->pitch = 1.0f;
  }
  engine::AudioSource::setGlobalPause(false);
  hideRectangleBanner();
}

void Gui::NextButton() {
  // After a mode's last level there is no next one to load; the menu is where the player goes on.
  if (LevelNumbring::isLastLevel()) {
    MainMenuButtonPress();
    return;
  }
  engine::Prefs::setInt("nextlevelplay", 1);
  leaveForNextLevel();
  engine::Engine::current().scenes().loadScene("SelectPlanes");
  // The number is static and outlives the scene, which is how the next level's components learn
  // what to set up, as GameTime::Start does.
  MainMenu::CurrentLevel += 1;
}

// Stays in the same scene: it is reloaded under the next level number, without the stop at plane
// selection that NextButton makes.
void Gui::NextRescueButton() {
  leaveForNextLevel();
  engine::Engine::current().scenes().reloadScene();
  MainMenu::CurrentLevel += 1;
}

void Gui::camera_button() {
  const int views = static_cast<int>(_camera_obj.size());
  int next = currentActiveObject + 1;
  // Wraps round: with three views, the one after index 2 is index 0. An empty list also ends at 0
  // and switches nothing.
  if (next >= views) next = 0;
  for (int i = 0; i < views; ++i) setActive(_camera_obj[i], i == next);
  currentActiveObject = next;
  // The arrow is hidden in view 1 only.
  setActive(mainarrow, next != 1);
}

// Freezes time without opening a panel or saving the speed, so a later resume restores whatever
// pausedTimeScale_ held before.
void Gui::limit() { engine::Time::setTimeScale(0.0f); }

}  // namespace game

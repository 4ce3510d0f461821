/*
 * gameState carries the level through its phases: StartGame sets Starting and a start time, Update
 * turns that into Ingame once the time has passed, and LevelEnd sets Win for a win and a loss
 * alike. GameManager's delayed GameOver then turns a loss into Failed. Beside it runs a fade,
 * which here is just a countdown in fadeTimer with its direction in fadeIn; the methods that start
 * one set fadeIn, fading and fadeTimer together.
 */
#include "game/level/GameLogic.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "game/flow/GlovalScript.h"
#include "engine/gui/ScreenSpace.h"
#include "game/level/GameManager.h"
#include "game/level/Gui.h"
#include "game/level/PlaneController.h"

namespace game {

using State = GameLogic::enumGameState;

ENGINE_REGISTER_COMPONENT(GameLogic)

bool GameLogic::invertAxis = false;
GameLogic* GameLogic::instance = nullptr;

void GameLogic::describe(engine::ClassBuilder<GameLogic>& c) {
  // These names and numbers repeat enumGameState, so both lists must change together.
  c.field("gameState", &GameLogic::gameState,
          {{"Menu", 0}, {"Starting", 1}, {"Ingame", 2}, {"Failed", 3}, {"Win", 4}, {"End", 5}, {"EndWin", 6}});
  c.field("startDelay", &GameLogic::startDelay);
  c.field("fadeTime", &GameLogic::fadeTime);
  c.field("main", &GameLogic::main);
  c.field("roomcamera", &GameLogic::roomcamera);
  c.field("airplane", &GameLogic::airplane);
  c.field("touchsteer", &GameLogic::touchsteer);
  c.field("leftbutton", &GameLogic::leftbutton);
  c.field("Rightbutton", &GameLogic::Rightbutton);
  c.asset("failSound", &GameLogic::failSound, engine::AssetType::AudioClip);
  c.field("otherAudioSource", &GameLogic::otherAudioSource);
  c.field("altitude", &GameLogic::altitude);
  c.method("StartGame", &GameLogic::StartGame);
  c.method("LevelEnd", &GameLogic::LevelEnd);
  c.method("NextLevel", &GameLogic::NextLevel);
  c.method("RestartLevel", &GameLogic::RestartLevel);
  c.method("ScreenFade", &GameLogic::ScreenFade);
  c.method("ControlsHide", &GameLogic::ControlsHide);
  c.method("TilteButtonsEnable", &GameLogic::TilteButtonsEnable);
  c.method("TilteButtonsDisable", &GameLogic::TilteButtonsDisable);
  c.method("SpeedLowSound", &GameLogic::SpeedLowSound);
}

GameLogic* GameLogic::Instance() {
  engine::Engine* e = engine::Engine::find();
  // Searching anew means that a scene load cannot leave a stale pointer behind; callers should
  // likewise not keep the result across a load.
  instance = e ? e->scene().findFirst<GameLogic>() : nullptr;
  return instance;
}

void GameLogic::resetStatics() {
  invertAxis = false;
  instance = nullptr;
}

const char* GameLogic::stateName(State s) {
  switch (s) {
    case State::Menu: return "Menu";
    case State::Starting: return "Starting";
    case State::Ingame: return "Ingame";
    case State::Failed: return "Failed";
    case State::Win: return "Win";
    case State::End: return "End";
    case State::EndWin: return "EndWin";
  }
  return "Menu";
}

void GameLogic::Start() {
  // Contrary to its name, the flag is true when sound is to play: true gives a global pause of
  // false. Setting it both ways also lifts a pause left from before.
  engine::AudioSource::setGlobalPause(!GlovalScript::soundTurnOffFlag);
  engine::Scene& s = scene();
  if (engine::Node* plane = s.findNode("plane", true)) planecontrol = plane->getComponent<PlaneController>();
  if (engine::Node* g = s.findNode("GUI", true)) gui = g->getComponent<Gui>();
  // Comes last because StartGame resets the timers of the gui found just above.
  StartGame();
}

void GameLogic::startFadeIn() {
  fadeIn = true;
  fading = true;
  fadeTimer = fadeTime;
}

void GameLogic::StartGame() {
  gameState = State::Starting;
  startFadeIn();
  // Counted in physics time, the clock that Update compares with: at 12 s and a delay of 5, play
  // starts in the first update past 17 s.
  startTime = engine::Time::fixedTime() + startDelay;
  if (gui) {
    gui->ShowTime = 0.0f;
    gui->elapsedTime = 0.0f;
  }
}

void GameLogic::Update() {
  if (gameState == State::Starting && engine::Time::fixedTime() > startTime) gameState = State::Ingame;
  if (fading) {
    // The timer may end a little below zero; fading then clears one update later. With 0.01 s left
    // and a 0.016 s frame it goes to -0.006, and the next frame ends the fade.
    if (fadeTimer > 0.0f) fadeTimer -= engine::Time::deltaTime();
    else fading = false;
  }
}

// A single stop, not a hold: forces can move the body again from the next physics step.
void GameLogic::freezePlane() {
  if (!airplane) return;
  if (auto* body = airplane->getComponent<engine::Rigidbody>()) {
    body->setVelocity(engine::Vector3::zero());
    body->setAngularVelocity(engine::Vector3::zero());
  }
}

// Called by both GameManager::Completed and GameManager::Failed, so Win here means that play is
// over, not that the level was won; levelOutcome tells the two apart.
void GameLogic::LevelEnd() {
  PlaneController::dead = false;
  // Takes the camera out of orbit mode, through the name that FolllowCamera registers.
  if (engine::Node* cam = scene().findWithTag("MainCamera")) cam->sendMessage("refreshAround");
  if (gui) {
    gui->ShowTime = 0.0f;
    gui->elapsedTime = 0.0f;
  }
  fadeIn = false;
  fading = true;
  fadeTimer = fadeTime;
  gameState = State::Win;
  freezePlane();
}

void GameLogic::clearAltimeterAndPlan() {
  if (altitude) {
    // The altimeter is an instrument of the HUD; its reading is reached by its field name.
    for (const auto& c : altitude->components()) {
      // The kind is checked before the cast, since the field is found by name alone and could hold
      // another type.
      if (const engine::FieldInfo* f = c->classInfo().findField("Altitude"))
        if (f->kind() == engine::FieldKind::Float) *static_cast<float*>(f->address(*c)) = 0.0f;
    }
  }
  if (planecontrol) planecontrol->plannedSpeed = 0.0f;
}

void GameLogic::NextLevel() {
  // Must test the old state, before it is overwritten below: the instruments are cleared just when
  // the countdown is cut short.
  if (gameState == State::Starting) clearAltimeterAndPlan();
  if (main) main->setActive(true);
  if (roomcamera) roomcamera->setActive(false);
  ControlsHide(false);
  gameState = State::Starting;
  startFadeIn();
  startTime = engine::Time::fixedTime() + startDelay;
}

void GameLogic::RestartLevel() {
  if (gameState == State::Starting) clearAltimeterAndPlan();
  engine::Engine::current().scenes().reloadScene();
  if (gui && gui->Notify_str) gui->Notify_str->text.clear();
  if (main) main->setActive(true);
  if (roomcamera) roomcamera->setActive(false);
  if (airplane) airplane->setActive(true);
  gameState = State::Starting;
  startFadeIn();
  startTime = engine::Time::time() + startDelay;
  if (planecontrol) planecontrol->setEnabled(true);
}

// Restarts from the full fadeTime even while another fade is running.
void GameLogic::ScreenFade(bool fadingIn) {
  fadeIn = fadingIn;
  fading = true;
  fadeTimer = fadeTime;
}

// The argument follows the method's name and not its own: true hides the steering, and NextLevel
// passes false to bring it back.
void GameLogic::ControlsHide(bool show) {
  if (touchsteer) touchsteer->setActive(!show);
}

void GameLogic::TilteButtonsEnable() {
  if (leftbutton) leftbutton->setActive(true);
  if (Rightbutton) Rightbutton->setActive(true);
}

void GameLogic::TilteButtonsDisable() {
  if (leftbutton) leftbutton->setActive(false);
  if (Rightbutton) Rightbutton->setActive(false);
}

void GameLogic::SpeedLowSound() {
  if (!otherAudioSource) return;
  otherAudioSource->PlayOneShot(failSound);
  otherAudioSource->volume = 0.65f;
}

const char* levelOutcome(const GameLogic& logic, const GameManager* gm) {
  using S = GameLogic::enumGameState;
  // Failed is tested first, so it outranks a completion panel. After that a visible panel counts
  // as won whatever the state, and Win alone counts when no GameOver is pending, which includes a
  // null gm.
  if (logic.gameState == S::Failed) return "failed";
  if (gm && gm->completePanel && gm->completePanel->activeInHierarchy()) return "won";
  // A loss passes through Win while its GameOver is pending.
  if (logic.gameState == S::Win && !(gm && gm->isInvoking("GameOver"))) return "won";
  return "running";
}

}  // namespace game

/*
 * Turns trigger contacts into a turn-back warning and a countdown shown on GUI labels. The
 * contacts only set a flag and an end time on the physics clock; Update then works out the text,
 * the transparency and the seconds left in each frame. FailScript counts from leaving its volume
 * and fails the level through GameLogic and GameManager, while PlaneWithOutDetectedScript counts
 * from entering its volume and only shows the texts. Both share the fade in TurnBackWarning, each
 * with its own showTime.
 */
#include "game/missions/FailScript.h"

#include <cmath>
#include <string>

#include "engine/gui/ScreenSpace.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FailScript)
ENGINE_REGISTER_COMPONENT(PlaneWithOutDetectedScript)

namespace {
/// The player's plane or one of its parts: only the plane's way in and out of the area counts,
/// not a dropped medical kit or a falling crate.
bool isPlane(const engine::Node& n) {
  // Walks up the parents, so a collider on an untagged part still counts through a tagged
  // ancestor.
  for (const engine::Node* p = &n; p; p = p->parent())
    if (p->compareTag("Plane") || p->compareTag("Boing747")) return true;
  return false;
}

void showSeconds(engine::GUIText* label, int sec) {
  if (!label) return;
  label->text = std::to_string(sec);
  label->color.a = static_cast<float>(sec);
}

// The cast drops the fraction: 19.98 s left reads 19, and anything under 1 s reads 0. A 20 s
// countdown therefore reaches zero about 19 s after it starts.
int secondsTo(float startTime) { return static_cast<int>(startTime - engine::Time::fixedTime()); }
}  // namespace

bool TurnBackWarning::advance(float& showTime, float dt, engine::GUIText* label) {
  if (showTime >= 10.0f) return false;
  showTime += dt;
  if (label) {
    // Alpha follows the seconds shown, so it passes 1 after the first second. On the way out 9.5 s
    // gives 0.3 and 9.8 s gives 0, so the label has faded before the step past 10 s, which leaves
    // alpha alone.
    if (showTime < 5.0f) label->color.a = showTime;
    else if (showTime > 5.0f && showTime < 10.0f) label->color.a = 10.0f - showTime - 0.2f;
    label->text = kText;
  }
  return true;
}

// --- FailScript -----------------------------------------------------------------------------

void FailScript::describe(engine::ClassBuilder<FailScript>& c) {
  c.field("warning_text", &FailScript::warning_text);
  c.field("timer_text", &FailScript::timer_text);
  c.field("StartTime", &FailScript::StartTime);
  c.field("startDelay", &FailScript::startDelay);
}

void FailScript::Start() {
  if (engine::Node* gc = scene().findNode("GameControl", true)) gameLogic = gc->getComponent<GameLogic>();
  // A delay under 1 s would read as zero in the first Update and fail the level at once; a
  // non-finite one cannot be counted down.
  if (!(std::isfinite(startDelay) && startDelay >= 1.0f)) {
    engine::Log::error(scene().name() + ": " + node().path() + ": FailScript: startDelay must be at least 1 s (found " +
                       std::to_string(startDelay) + "); 20 s are used");
    startDelay = 20.0f;
  }
}

void FailScript::OnTriggerExit(engine::Collider& other) {
  if (!node().compareTag("Boing747") || !isPlane(other.node())) return;
  GameManager* gm = GameManager::Instance();
  if (gm && gm->isComplete()) return;
  if (gameLogic) gameLogic->SpeedLowSound();
  // Each exit that gets here restarts the full delay: leaving at 50 s with a 20 s delay puts the
  // end at 70 s.
  flag = true;
  StartTime = engine::Time::fixedTime() + startDelay;
}

void FailScript::OnTriggerEnter(engine::Collider& other) {
  if (!other.node().compareTag("Boing747") && !isPlane(other.node())) return;
  engine::Log::info("plane = " + other.node().tag());
  // Inside the area from the start: nothing to cancel, and no warning to show.
  if (!flag) return;
  // A StartTime of 0 marks the countdown as cancelled. The timer text is cleared here because
  // Update then returns before it touches that label; flag stays set so the warning can finish its
  // fade.
  sec = 0;
  StartTime = 0.0f;
  if (timer_text) timer_text->text.clear();
}

void FailScript::Update() {
  if (!flag) return;
  TurnBackWarning::advance(showTime, engine::Time::deltaTime(), warning_text.get());
  if (StartTime <= 0.0f) return;  // cancelled by coming back
  sec = secondsTo(StartTime);
  showSeconds(timer_text.get(), sec);
  // The reading stays at 0 for many frames, so failed_ keeps the failure from being raised again
  // in each of them.
  if (sec == 0 && !failed_) {
    failed_ = true;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->isComplete()) return;
    engine::Log::info("FailScript: the plane stayed out of the flight area");
    if (gameLogic) gameLogic->gameState = GameLogic::enumGameState::Failed;
    // The failure panel, so that the player can retry.
    if (gm) {
      gm->setFailReason("You left the flight area.");
      gm->GameOver();
    }
  }
}

// --- PlaneWithOutDetectedScript -------------------------------------------------------------

void PlaneWithOutDetectedScript::describe(engine::ClassBuilder<PlaneWithOutDetectedScript>& c) {
  c.field("flag", &PlaneWithOutDetectedScript::flag);
  c.field("StartTime", &PlaneWithOutDetectedScript::StartTime);
  c.field("startDelay", &PlaneWithOutDetectedScript::startDelay);
  c.field("_planeBack", &PlaneWithOutDetectedScript::_planeBack);
  c.field("timeText", &PlaneWithOutDetectedScript::timeText);
}

void PlaneWithOutDetectedScript::OnTriggerEnter(engine::Collider& other) {
  const std::string& name = other.node().name();
  engine::Log::info("coll = " + name);
  // Matched by node name, not by tag or parent as in FailScript, so renaming these nodes in the
  // scene stops the warning.
  if (name == "colmesh_747" || name == "groundsensor") {
    flag = true;
    StartTime = engine::Time::fixedTime() + startDelay;
  }
}

void PlaneWithOutDetectedScript::OnTriggerExit(engine::Collider&) {
  flag = false;
  showTime = 0.0f;
  sec = 0;
}

void PlaneWithOutDetectedScript::Update() {
  if (flag) {
    // The warning runs out after ten seconds and drops the flag; the next Update clears both
    // labels. With the default 20 s delay the countdown thus ends near 10, not at zero.
    if (!TurnBackWarning::advance(showTime, engine::Time::deltaTime(), _planeBack.get())) flag = false;
    if (_planeBack) _planeBack->text = TurnBackWarning::kText;
    sec = secondsTo(StartTime);
    showSeconds(timeText.get(), sec);
    return;
  }
  if (timeText) timeText->text.clear();
  if (_planeBack) _planeBack->text.clear();
  StartTime = 0.0f;
}

}  // namespace game

/*
 * Runs the timed panels of the first level and the finish volume that ends a tutorial. The panels
 * form a chain of delayed calls, Start to ShowCameraTut to HideCameraPanel, and the last one
 * records the tutorial as seen. The finish volume waits a moment after the plane enters, then
 * records it, shows its panel and slows time; the derived class changes just what is recorded.
 */
#include "game/missions/Tutorial.h"

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Tutorial)
ENGINE_REGISTER_COMPONENT(TutorialCompleteScript)
ENGINE_REGISTER_COMPONENT(TutorialCompleteDamagePlaneScript)

namespace {
void setActive(const engine::Ref<engine::Node>& n, bool on) {
  if (n) n->setActive(on);
}
}  // namespace

void Tutorial::describe(engine::ClassBuilder<Tutorial>& c) {
  c.field("TutorialPanel", &Tutorial::TutorialPanel);
  c.field("CameraTutorialPanel", &Tutorial::CameraTutorialPanel);
  c.field("seenKey", &Tutorial::seenKey);
  c.method("ShowCameraTut", &Tutorial::ShowCameraTut);
  c.method("HideCameraPanel", &Tutorial::HideCameraPanel);
  c.method("Panalsoff", &Tutorial::Panalsoff);
}

void Tutorial::Start() {
  if (MainMenu::CurrentLevel != 0) return;
  // An empty key skips this test, so the panels then appear on each start of level 0.
  if (!seenKey.empty() && engine::Prefs::getInt(seenKey) == 1) {
    engine::Log::info("tutorial already seen (" + seenKey + ")");
    return;
  }
  setActive(TutorialPanel, true);
  invoke("ShowCameraTut", kPanelSeconds);
}

void Tutorial::ShowCameraTut() {
  setActive(TutorialPanel, false);
  setActive(CameraTutorialPanel, true);
  invoke("HideCameraPanel", kCameraPanelSeconds);
}

void Tutorial::HideCameraPanel() {
  setActive(CameraTutorialPanel, false);
  // Written at the end of the chain, 10 + 3 = 13 s after Start, so showing the first panel alone
  // does not count as seen.
  engine::Prefs::setInt(PrefKeys::kToturial, 1);
}

void Tutorial::Panalsoff() {
  setActive(TutorialPanel, false);
  setActive(CameraTutorialPanel, false);
}

void TutorialCompleteScript::describe(engine::ClassBuilder<TutorialCompleteScript>& c) {
  c.field("CompletePanel", &TutorialCompleteScript::CompletePanel);
  c.method("Disable", &TutorialCompleteScript::Disable);
}

void TutorialCompleteScript::OnTriggerEnter(engine::Collider& other) {
  if (!other.node().compareTag("Plane")) return;
  invoke("Disable", kDelay);
}

void TutorialCompleteScript::markSeen() { engine::Prefs::setInt(PrefKeys::kToturial, 1); }

void TutorialCompleteScript::Disable() {
  // A virtual call: the derived class reuses this whole sequence with its own preferences.
  markSeen();
  setActive(CompletePanel, true);
  // At 0.2, one second of game time lasts five real seconds.
  engine::Time::setTimeScale(kSlowMotion);
}

void TutorialCompleteDamagePlaneScript::describe(engine::ClassBuilder<TutorialCompleteDamagePlaneScript>& c) {
  c.field("CompletePanel", &TutorialCompleteDamagePlaneScript::CompletePanel);
  c.method("Disable", &TutorialCompleteDamagePlaneScript::Disable);
}

// Replaces the base version without calling it, so it has to set the shared key itself as well as
// its own.
void TutorialCompleteDamagePlaneScript::markSeen() {
  engine::Prefs::setInt(PrefKeys::kToturial1, 1);
  engine::Prefs::setInt(PrefKeys::kToturial, 1);
}

}  // namespace game

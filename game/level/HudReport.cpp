// The HUD's part of a headless run's report: what the player sees of the clock, the notices,
// the panels, the countdown, the engine-start prompt, the camera view and the on-screen controls.
#include <nlohmann/json.hpp>

#include "engine/gui/ScreenSpace.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RunReport.h"
#include "game/level/BrakeGUIControl.h"
#include "game/level/GameTime.h"
#include "game/level/GearGUIControl.h"
#include "game/level/Gui.h"

namespace game {
namespace {

// An unset reference and a panel hidden by an inactive parent both read as false, so the report
// does not tell a missing panel from a closed one.
bool shown(const engine::Ref<engine::Node>& n) { return n && n->activeInHierarchy(); }

// The constant exists for its initializer, which adds the contributor during static
// initialization; nothing reads the value, hence `maybe_unused`.
[[maybe_unused]] const bool kReported = engine::RunReport::addContributor("hud", [](engine::Engine& e,
                                                                                     nlohmann::json& r) {
  engine::Scene& s = e.scene();
  Gui* gui = s.findFirst<Gui>();
  // A scene without a Gui gets no "hud" entry at all, rather than one filled with defaults.
  if (!gui) return;
  nlohmann::json hud;
  hud["hideState"] = gui->hide_state;
  hud["notify"] = gui->notifyText;
  hud["countdown"] = gui->strLabel;
  hud["pausePanel"] = shown(gui->PausePanel);
  hud["quitPanel"] = shown(gui->QuitPanel);
  hud["radar"] = shown(gui->radar);
  hud["touchControl"] = shown(gui->Touch_control);
  hud["cameraView"] = gui->currentActiveObject;
  hud["arrow"] = shown(gui->mainarrow);
  // This entry, like those of the clock, gear and brake below, is left out when its object is
  // absent, so a reader must test for the key first.
  if (gui->EngineStarting)
    hud["engineStarting"] = {{"text", gui->EngineStarting->text}, {"alpha", gui->EngineStarting->color.a}};
  hud["elapsedTime"] = gui->elapsedTime;
  if (GameTime* clock = s.findFirst<GameTime>()) {
    hud["clock"] = {{"text", clock->shownText()},
                    {"shown", shown(clock->TimeDownMenu)},
                    {"gameOver", clock->GameOverFlag}};
  }
  if (GearGUIControl* gear = s.findFirst<GearGUIControl>()) hud["gearKnobY"] = gear->scrollY();
  if (BrakeGUIControl* brake = s.findFirst<BrakeGUIControl>()) {
    hud["brakeKnobX"] = brake->knob().x;
    hud["brakeWarning"] = {{"shown", brake->messageShow}, {"age", brake->showTime}};
  }
  r["hud"] = hud;
});

}  // namespace
}  // namespace game

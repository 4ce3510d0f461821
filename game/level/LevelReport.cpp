// The level's part of a headless run's report: state, outcome, the plane and the progress.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RunReport.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"
#include "game/level/BrakeGUIControl.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/level/GameTime.h"
#include "game/level/PlaneController.h"

namespace game {
namespace {

// As the initializer of a namespace-scope constant, the registration runs during static
// initialization, with no explicit call needed.
[[maybe_unused]] const bool kReported = engine::RunReport::addContributor("level", [](engine::Engine& e,
                                                                                       nlohmann::json& r) {
  engine::Scene& s = e.scene();
  GameLogic* logic = nullptr;
  std::vector<GameLogic*> logics;
  s.findAll(logics, true);
  if (!logics.empty()) logic = logics.front();
  // Without a GameLogic there is no "level" entry in the report.
  if (!logic) return;
  std::vector<GameManager*> managers;
  s.findAll(managers, true);
  GameManager* gm = managers.empty() ? nullptr : managers.front();
  nlohmann::json level;
  level["gameState"] = GameLogic::stateName(logic->gameState);
  level["outcome"] = levelOutcome(*logic, gm);
  level["currentLevel"] = MainMenu::CurrentLevel;
  nlohmann::json plane;
  // These values are static members of their classes, so they are reported even when the scene has
  // no plane node; position, heading and the like appear only with one.
  plane["speed"] = PlaneController::speed;
  plane["gearLevel"] = PlaneController::gearLevel;
  plane["regime"] = PlaneController::isAirField ? "runway" : "air";
  plane["takenOff"] = PlaneController::isTakeOff;
  plane["brake"] = BrakeGUIControl::brakeState;
  if (engine::Node* p = s.findNode("plane", true)) {
    engine::Vector3 pos = p->transform().position();
    plane["position"] = {pos.x, pos.y, pos.z};
    plane["active"] = p->activeInHierarchy();
    const engine::Vector3 f = p->transform().forward();
    // A forward of (-1, 0, 0) gives -90, so the heading runs from -180 to 180 and not from 0 to
    // 360.
    plane["heading"] = std::atan2(f.x, f.z) * 57.29578f;  // degrees, 0 along +z, 90 along +x
    if (auto* pc = p->getComponent<PlaneController>()) {
      plane["plannedSpeed"] = pc->plannedSpeed;
      // Only the plane's two own conditions are covered; ReadKeybordInput also wants the tilt
      // control chosen in the settings, a speed other than 0 and a sensor reading.
      plane["tiltSteers"] = pc->show_flag && pc->tiltStop;
    }
  }
  level["plane"] = plane;
  if (gm) {
    level["completePanel"] = gm->completePanel && gm->completePanel->activeInHierarchy();
    level["failPanel"] = gm->failPanel && gm->failPanel->activeInHierarchy();
    // The key is present only when a failure has given a reason.
    if (!gm->failReason().empty()) level["failReason"] = gm->failReason();
    level["rewardedPanel"] = gm->RewardedPanel && gm->RewardedPanel->activeInHierarchy();
    level["levelCount"] = gm->Level.size();
    // With 5 checkpoints and the index at 2, 3 are left.
    level["checkpointsLeft"] = static_cast<int>(gm->checkPoint.size()) - gm->checkpointIndex;
    // The clock is looked up on the manager's own node, not in the whole scene.
    if (auto* clock = gm->getComponent<GameTime>()) {
      level["clock"] = {{"minutes", clock->minutes}, {"seconds", clock->seconds}, {"timeLimit", clock->timeLimit}};
    }
  }
  level["coins"] = engine::Prefs::getInt(PrefKeys::kCoins);
  std::string mode = engine::Prefs::getString(PrefKeys::kGameMode);
  level["gameMode"] = mode;
  // A mode that GameModes does not know reports null, so the key is there in either case.
  if (const GameModeInfo* m = GameModes::find(mode)) level["progress"] = engine::Prefs::getInt(m->progressKey);
  else level["progress"] = nullptr;
  r["level"] = level;
});

}  // namespace
}  // namespace game

// The menus' part of a headless run's report: which menu is up, what it shows, and the choice
// it stores (coins, the selected plane, the mode).
#include <nlohmann/json.hpp>

#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RunReport.h"
#include "game/flow/LoadingScreen.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MainmenuScript.h"
#include "game/flow/PrefKeys.h"

namespace game {
namespace {

[[maybe_unused]] const bool kReported = engine::RunReport::addContributor("menu", [](engine::Engine& e, nlohmann::json& r) {
  engine::Scene& s = e.scene();
  nlohmann::json menu;
  if (auto* m = s.findFirst<MainMenu>()) {
    menu["screen"] = "main menu";
    menu["openPanel"] = m->openPanel();
    menu["shownPlane"] = m->CarNumber;
  } else if (auto* start = s.findFirst<MainmenuScript>()) {
    menu["screen"] = "start menu";
    menu["openPanel"] = start->openPanel();
  } else if (auto* loading = s.findFirst<LoadingScreen>()) {
    menu["screen"] = "loading";
    menu["progress"] = loading->fill();
  } else {
    return;
  }
  menu["coins"] = engine::Prefs::getInt(PrefKeys::kCoins);
  menu["selectedPlane"] = engine::Prefs::getInt(PrefKeys::kSelectedCar);
  menu["gameMode"] = engine::Prefs::getString(PrefKeys::kGameMode);
  menu["currentLevel"] = MainMenu::CurrentLevel;
  r["menu"] = std::move(menu);
});

}  // namespace
}  // namespace game

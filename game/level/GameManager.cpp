/*
 * Start switches on the current level and its first checkpoint, and Update keeps the coin and
 * checkpoint texts current. Completed and Failed both end play through GameLogic::LevelEnd, then
 * schedule GameComplete or GameOver, which show the panels. Those two check each other's panel, so
 * the first verdict shown stands. Running out of time can take a detour through the rewarded
 * panel: refusing it leads to GameOver, while RewardUser adds time and play goes on.
 */
#include "game/level/GameManager.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/gui/CanvasUI.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "game/flow/CoinBalance.h"
#include "game/flow/LevelNumbring.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"
#include "game/level/GameLogic.h"
#include "game/level/GameTime.h"
#include "game/services/AdManager.h"

namespace game {

using engine::Prefs;

ENGINE_REGISTER_COMPONENT(GameManager)
ENGINE_REGISTER_COMPONENT(RewardLevelComplete)
ENGINE_REGISTER_COMPONENT(TestFlightReward)

GameManager* GameManager::instance = nullptr;

namespace {
// The levels' promotion links; settings of this build.
constexpr const char* kPromoOne = "https://play.google.com/store/apps/details?id=com.airborne.promo.one";
constexpr const char* kPromoTwo = "https://play.google.com/store/apps/details?id=com.airborne.promo.two";

void setActive(const engine::Ref<engine::Node>& n, bool on) {
  if (n) n->setActive(on);
}

// Looks at the whole parent chain, so a panel under a hidden parent does not count as shown.
bool shown(const engine::Ref<engine::Node>& n) { return n && n->activeInHierarchy(); }

// Parents come before their children, and a child's whole branch before its next sibling, so entry
// 0 is the root itself. Start relies on this order.
void collectSubtree(engine::Node& n, std::vector<engine::Ref<engine::Node>>& out) {
  out.emplace_back(&n);
  for (const auto& c : n.children()) collectSubtree(*c, out);
}
}  // namespace

void GameManager::describe(engine::ClassBuilder<GameManager>& c) {
  c.field("completePanel", &GameManager::completePanel);
  c.field("failPanel", &GameManager::failPanel);
  c.field("RewardedPanel", &GameManager::RewardedPanel);
  c.field("ControlZanth", &GameManager::ControlZanth);
  c.field("Level", &GameManager::Level);
  c.field("AirPlanes", &GameManager::AirPlanes);
  c.field("LandingArea", &GameManager::LandingArea);
  c.field("Arrow", &GameManager::Arrow);
  c.field("Checkpoint", &GameManager::Checkpoint);
  c.field("RemainingCoins", &GameManager::RemainingCoins);
  c.field("CheckPointCounter", &GameManager::CheckPointCounter);
  c.field("FailReason", &GameManager::FailReason);
  c.method("Completed", &GameManager::Completed);
  c.method("Failed", &GameManager::Failed);
  c.method("GameComplete", &GameManager::GameComplete);
  c.method("GameOver", &GameManager::GameOver);
  c.method("LandingPoint", &GameManager::LandingPoint);
  c.method("ShowRewardedPanel", &GameManager::ShowRewardedPanel);
  c.method("RewardedYes", &GameManager::RewardedYes);
  c.method("RewardedNo", &GameManager::RewardedNo);
  c.method("RewardUser", &GameManager::RewardUser);
  c.method("Next", &GameManager::Next);
  c.method("GamePromoOne", &GameManager::GamePromoOne);
  c.method("GamePromoTwo", &GameManager::GamePromoTwo);
}

GameManager* GameManager::Instance() {
  engine::Engine* e = engine::Engine::find();
  instance = e ? e->scene().findFirst<GameManager>() : nullptr;
  return instance;
}

void GameManager::resetStatics() { instance = nullptr; }

void GameManager::Awake() {
  airplane = scene().findWithTag("Plane");
  int s = Prefs::getInt(PrefKeys::kSelectedCar);
  // An index outside the list leaves the planes as the scene has them: with five planes, 5 is
  // already refused.
  if (s < 0 || s >= static_cast<int>(AirPlanes.size()) || s > 7) return;
  for (int i = 0; i < static_cast<int>(AirPlanes.size()); ++i) setActive(AirPlanes[i], i == s);
}

void GameManager::Start() {
  // The level rig's fail panel carries its reason line by name.
  if (!FailReason && failPanel)
    if (engine::Node* reason = failPanel->findDescendant("Reason")) FailReason = reason->getComponent<engine::Text>();
  // All levels go off first, so that one left active in the scene does not run beside the current
  // one.
  for (const auto& l : Level) setActive(l, false);
  const int current = MainMenu::CurrentLevel;
  if (current >= 0 && current < static_cast<int>(Level.size()) && Level[current]) {
    setActive(Level[current], true);
    checkPoint.clear();
    collectSubtree(*Level[current], checkPoint);
    // Entry 0 is the level's own node; switching it off would hide all its checkpoints, so
    // counting and hiding begin at 1.
    checkpointIndex = 1;
    for (std::size_t i = 1; i < checkPoint.size(); ++i) setActive(checkPoint[i], false);
    // A level without children has just entry 0, and then there is nothing to show.
    if (checkpointIndex < static_cast<int>(checkPoint.size())) setActive(checkPoint[checkpointIndex], true);
  } else {
    engine::Log::error("GameManager: level " + std::to_string(current) + " is not set up on \"" + node().name() + "\"");
  }
  setActive(RewardedPanel, false);
  if (AdManager* ads = AdManager::Instance()) {
    ads->ShowBanner();
    ads->HideTamarinBannerRectangle();
  }
  if (engine::Node* gc = scene().findNode("GameControl", true)) gameLogic = gc->getComponent<GameLogic>();
}

void GameManager::Update() {
  // Every frame: the cached view, which the level's start brought up to date with the file.
  Coins = Prefs::peekInt(PrefKeys::kCoins);
  RemainingCoinsText = std::to_string(Coins);
  // Counts the checkpoint now shown as still to come: six entries at index 1 give 5.
  CheckPointCounterText = " " + std::to_string(static_cast<int>(checkPoint.size()) - checkpointIndex);
  if (RemainingCoins) RemainingCoins->text = RemainingCoinsText;
  if (CheckPointCounter) CheckPointCounter->text = CheckPointCounterText;
}

bool GameManager::isComplete() const { return shown(completePanel); }

void GameManager::Completed() {
  if (GameLogic* logic = GameLogic::Instance()) logic->LevelEnd();
  // The delay leaves room for a crash to win: a Failed 0.5 s later brings GameOver at 1.7 s,
  // before these 2.2 s are up, and GameComplete then backs out. A Failed 1.5 s later comes too
  // late, at 2.7 s.
  invoke("GameComplete", 2.2f);
}

void GameManager::Failed() {
  // A level already won stays won: after a slow landing the plane flies on and may still hit
  // something, which must not turn the completion into a failure.
  if (shown(completePanel)) {
    engine::Log::info("GameManager: the level is already complete; the failure is ignored");
    return;
  }
  if (GameLogic* logic = GameLogic::Instance()) logic->LevelEnd();
  invoke("GameOver", 1.2f);
}

void GameManager::setFailReason(const std::string& reason) {
  // The first reason is kept, so a crash that follows the real cause does not replace it.
  // RewardUser empties it again for the rest of the attempt.
  if (failReason_.empty() && !shown(completePanel)) failReason_ = reason;
}

void GameManager::failWith(const std::string& reason) {
  setFailReason(reason);
  Failed();
}

void GameManager::GameComplete() {
  // And a level already lost stays lost (a completion call still pending after a crash).
  if (shown(failPanel)) return;
  std::string mode = Prefs::getString(PrefKeys::kGameMode);
  if (const GameModeInfo* m = GameModes::find(mode)) {
    // Progress can rise but not fall: winning level 3 with 3 stored saves 4, while replaying level
    // 1 leaves the 4 alone. A mode that GameModes does not know saves nothing.
    if (MainMenu::CurrentLevel >= Prefs::getInt(m->progressKey))
      Prefs::setInt(m->progressKey, MainMenu::CurrentLevel + 1);
  }
  setActive(completePanel, true);
  setActive(ControlZanth, false);
  engine::AudioSource::setGlobalVolume(0.0f);
}

void GameManager::GameOver() {
  // The counterpart of the check in GameComplete; it also covers a GameOver still pending when the
  // win was shown.
  if (shown(completePanel)) return;
  engine::AudioSource::setGlobalVolume(0.0f);
  if (FailReason) FailReason->text = failReason_.empty() ? "The level is over." : failReason_;
  setActive(failPanel, true);
  setActive(ControlZanth, false);
  setActive(RewardedPanel, false);
  if (airplane)
    if (auto* body = airplane->getComponent<engine::Rigidbody>()) {
      // LevelEnd stopped the plane too, but it may have picked up speed in the 1.2 s since, and
      // RewardedNo gets here without LevelEnd.
      body->setVelocity(engine::Vector3::zero());
      body->setAngularVelocity(engine::Vector3::zero());
    }
  // Turns the Win set by LevelEnd into Failed, which levelOutcome reads as a loss.
  if (gameLogic) gameLogic->gameState = GameLogic::enumGameState::Failed;
}

void GameManager::LandingPoint() {
  if (LandingArea.size() > 0) setActive(LandingArea[0], true);
  if (LandingArea.size() > 1) setActive(LandingArea[1], false);
  setActive(Arrow, false);
  setActive(Checkpoint, false);
}

void GameManager::ShowRewardedPanel() {
  // The offer of more time is for a level in play, not one already lost or won.
  if (shown(completePanel) || shown(failPanel) || isInvoking("GameOver") || isInvoking("GameComplete")) return;
  // Refuses the offer during the countdown and after LevelEnd; without a GameLogic this test is
  // passed over.
  if (gameLogic && gameLogic->gameState != GameLogic::enumGameState::Ingame) return;
  // Set already now, so that GameOver has a reason to show if the offer is refused.
  if (failReason_.empty()) failReason_ = "Time is up.";
  setActive(RewardedPanel, true);
}

void GameManager::RewardedYes() {
  // Stored before the sequence starts, so the kind of reward is on record while the ads run. The
  // time itself is added in RewardUser, not here.
  Prefs::setString(PrefKeys::kRewardType, RewardTypes::kTimeIncrease);
  if (AdManager* ads = AdManager::Instance()) ads->ShowSequence(3);
}

void GameManager::RewardedNo() {
  GameOver();
  // GameOver hides this panel as well, but it returns early when the level is already won, so the
  // panel is closed here in either case.
  setActive(RewardedPanel, false);
}

void GameManager::RewardUser() {
  // Drops the "Time is up." set with the offer; otherwise a later crash would be reported with it.
  failReason_.clear();
  if (auto* clock = getComponent<GameTime>()) {
    // A clock at 0 goes on from 20 s. The flag is cleared with it, so that the clock does not
    // still count as run out.
    clock->seconds += 20.0f;
    clock->GameOverFlag = false;
  }
  setActive(RewardedPanel, false);
}

void GameManager::Next() {
  if (LevelNumbring::isLastLevel()) {
    Prefs::setInt(PrefKeys::kNextLevelPlay, 0);
    engine::Time::setTimeScale(1.0f);
    engine::Engine::current().scenes().loadScene("Main");
    return;
  }
  // CurrentLevel is static and so outlives the reload; Start in the fresh scene then picks the
  // next level by it.
  MainMenu::CurrentLevel += 1;
  Prefs::setInt(PrefKeys::kNextLevelPlay, 1);
  engine::Engine::current().scenes().reloadScene();
}

void GameManager::GamePromoOne() { engine::Log::info(std::string("GameManager: open ") + kPromoOne); }
void GameManager::GamePromoTwo() { engine::Log::info(std::string("GameManager: open ") + kPromoTwo); }


// Payment hangs on the component starting, not on a call from GameManager.
void RewardLevelComplete::Start() { payCoins(850); }
void TestFlightReward::Start() { payCoins(100); }

}  // namespace game

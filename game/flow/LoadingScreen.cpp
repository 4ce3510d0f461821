/*
 * Runs two sequences side by side on each screen: one fills the bar by the clock, the other waits,
 * shows the rectangle banner and starts the real load. Derived screens choose the times in Start
 * and the scene in startLoad. LoadingAd loads nothing and pairs the timed fill with a banner cycle
 * instead. Both the fill and the load progress reach the bar through setFill.
 */
#include "game/flow/LoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/CanvasUI.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "game/flow/PrefKeys.h"
#include "game/services/AdManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LoadingScreen)
ENGINE_REGISTER_COMPONENT(loadmenu)
ENGINE_REGISTER_COMPONENT(LoadLevel)
ENGINE_REGISTER_COMPONENT(LoadingAd)

namespace {
// Does nothing when there is no AdManager, so the screens also run without ads.
void showRectangle(bool on) {
  if (AdManager* ads = AdManager::Instance()) on ? ads->ShowTamarinBannerRectangle() : ads->HideTamarinBannerRectangle();
}
}  // namespace

void LoadingScreen::describe(engine::ClassBuilder<LoadingScreen>& c) {
  c.field("loadingBar", &LoadingScreen::loadingBar);
  c.field("Loadingpercent", &LoadingScreen::Loadingpercent);
}

float LoadingScreen::fill() const { return loadingBar ? loadingBar->fillAmount : 0.0f; }

void LoadingScreen::setFill(float f) {
  // A value that is not finite becomes 0 before the clamp, because NaN would pass through it and
  // has no valid conversion to int. The percentage is cut, not rounded: 0.456 shows "45%".
  f = std::clamp(std::isfinite(f) ? f : 0.0f, 0.0f, 1.0f);
  if (loadingBar) loadingBar->fillAmount = f;
  if (Loadingpercent) Loadingpercent->text = std::to_string(static_cast<int>(f * 100.0f)) + "%";
}

engine::Sequence LoadingScreen::progressSequence(float duration) {
  float t = 0.0f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    // The last frame may carry t past the duration; setFill limits the result, so the bar ends
    // exactly full.
    setFill(duration > 0.0f ? t / duration : 1.0f);
    co_await engine::WaitEndOfFrame{};
  }
}

engine::Sequence LoadingScreen::loadSequence(float wait) {
  co_await engine::WaitSeconds{3.0f};
  showRectangle(true);
  co_await engine::WaitSeconds{wait};
  async = startLoad();
  // A null load ends the sequence here and leaves the bar at its last fill. Otherwise the bar
  // changes from the timed fill to the load's own progress.
  while (async && !async->isDone) {
    setFill(async->progress);
    co_await engine::WaitNextFrame{};
  }
}

void loadmenu::Start() {
  startSequence(progressSequence(engine::Random::range(8.0f, 10.0f)));
  startSequence(loadSequence(engine::Random::range(6.0f, 8.0f)));
}

std::shared_ptr<engine::AsyncLoad> loadmenu::startLoad() { return engine::Engine::current().scenes().loadSceneAsync(1); }

void LoadLevel::describe(engine::ClassBuilder<LoadLevel>& c) { c.field("LevelName", &LoadLevel::LevelName); }

std::string LoadLevel::sceneFor(const std::string& mode) const {
  // The order of LevelName; the sixth entry once served a mode named "SelecEnvirnment".
  static constexpr std::string_view kOrder[] = {GameModes::kAirShow, GameModes::kMountain,     GameModes::kStorm,
                                                GameModes::kMissions, GameModes::kPlaneDamage, GameModes::kTestFlight};
  // Position 3 is the missions in kOrder, and so the choice when no name matches.
  std::size_t k = 3;
  bool known = false;
  for (std::size_t i = 0; i < std::size(kOrder); ++i)
    if (mode == kOrder[i] || (i == 5 && mode == "SelecEnvirnment")) k = i, known = true;
  if (!known) engine::Log::warning("LoadLevel: unknown GameMode \"" + mode + "\"; loading the missions");
  // LevelName is a scene field and may be shorter than the order above; a missing entry gives an
  // empty name, which startLoad turns into no load.
  return k < LevelName.size() ? LevelName[k] : std::string();
}

void LoadLevel::Start() {
  startSequence(progressSequence(4.0f));
  startSequence(loadSequence(4.0f));
}

std::shared_ptr<engine::AsyncLoad> LoadLevel::startLoad() {
  // The mode is read when the load starts, as the sequence did at its fourth step.
  std::string scene = sceneFor(engine::Prefs::getString(PrefKeys::kGameMode));
  return scene.empty() ? nullptr : engine::Engine::current().scenes().loadSceneAsync(scene);
}

void LoadingAd::OnEnable() {
  showRectangle(true);
  // The fill lasts as long as the wait in bannerCycle, so the bar is full at about the time the
  // overlay closes.
  startSequence(progressSequence(4.0f));
  startSequence(bannerCycle());
}

engine::Sequence LoadingAd::bannerCycle() {
  co_await engine::WaitSeconds{4.0f};
  showRectangle(false);
  node().setActive(false);
}

}  // namespace game

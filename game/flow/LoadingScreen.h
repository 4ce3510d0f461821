#pragma once
// The loading screens: a progress bar and a percentage that fill over a set time and then follow
// the real asynchronous load of the next scene. `loadmenu` runs on the first screen, `LoadLevel`
// in the scene "Loading", `LoadingAd` on an overlay that shows the rectangle banner for a while.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Image;
class Text;
struct AsyncLoad;
}  // namespace engine

namespace game {

class LoadingScreen : public engine::Component {
  ENGINE_COMPONENT(LoadingScreen)

 public:
  engine::Ref<engine::Image> loadingBar;
  engine::Ref<engine::Text> Loadingpercent;
  /// Empty until the load starts.
  std::shared_ptr<engine::AsyncLoad> async;

  static void describe(engine::ClassBuilder<LoadingScreen>& c);

  /// The bar's fill and the whole percent shown, 0..100.
  float fill() const;

 protected:
  /// Fills the bar over `duration` seconds of frames.
  engine::Sequence progressSequence(float duration);
  /// Waits 3 s, shows the rectangle banner, waits `wait` s, then starts the load and lets the
  /// bar follow it until it is done.
  engine::Sequence loadSequence(float wait);
  /// The background load of the next scene; null loads nothing.
  virtual std::shared_ptr<engine::AsyncLoad> startLoad() { return nullptr; }
  void setFill(float f);
};

/// The first screen: fills for 8..10 s and loads the start menu (build position 1) after 9..11 s.
class loadmenu : public LoadingScreen {
  ENGINE_COMPONENT(loadmenu)

 public:
  using BaseComponent = LoadingScreen;
  void Start() override;

 protected:
  std::shared_ptr<engine::AsyncLoad> startLoad() override;
};

/// The scene "Loading": fills for 4 s and loads the scene of the stored "GameMode" after 7 s.
class LoadLevel : public LoadingScreen {
  ENGINE_COMPONENT(LoadLevel)

 public:
  using BaseComponent = LoadingScreen;
  /// Scene per mode, in the order AirShow, Mountain, Strom, MissionMod, PlaneDamage, TestFlight.
  std::vector<std::string> LevelName{"AirShow", "Mountain", "Strom", "Mission", "PlaneDamage", "TestFligh"};

  static void describe(engine::ClassBuilder<LoadLevel>& c);
  void Start() override;
  /// The entry of `LevelName` for a "GameMode" value; an unknown value falls back to the
  /// missions (with a log line) rather than leaving the player on the loading screen.
  std::string sceneFor(const std::string& mode) const;

 protected:
  std::shared_ptr<engine::AsyncLoad> startLoad() override;
};

/// Shows the rectangle banner for 4 s each time its node is enabled, then switches itself off.
class LoadingAd : public LoadingScreen {
  ENGINE_COMPONENT(LoadingAd)

 public:
  using BaseComponent = LoadingScreen;
  void OnEnable() override;

 private:
  engine::Sequence bannerCycle();
};

}  // namespace game

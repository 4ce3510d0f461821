#pragma once
// An ad placement on a button or a panel: a full-screen ad of a sequence, or the main banner shown
// or hidden, when the button is pressed or when the node becomes active.
#include "engine/scene/Component.h"

namespace game {

class OnClickAd : public engine::Component {
  ENGINE_COMPONENT(OnClickAd)

 public:
  enum class AdCategory { Banner, Interstitial };
  enum class AdTriggerType { Click, OnEnable };
  enum class AdType { Menu, LevelScreen, OnPause, LevelFailedComplete, ExitGame, ShowBanner, HideBanner };

  AdCategory adCategory = AdCategory::Interstitial;
  AdTriggerType adTriggerType = AdTriggerType::Click;
  /// Full-screen: the sequence index. Banner: ShowBanner shows, any other value hides.
  AdType adType = AdType::Menu;

  static void describe(engine::ClassBuilder<OnClickAd>& c);

  void OnEnable() override;
  /// Bound to the node's button.
  void OnClick();

 private:
  void act();
};

}  // namespace game

/*
 * Lets a button press or a node's activation trigger an ad action. Both events arrive at their own
 * handler, and adTriggerType lets just one of them through to act(), which calls the AdManager if
 * there is one and logs the request.
 */
#include "game/services/OnClickAd.h"

#include "engine/log/Log.h"
#include "game/services/AdManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(OnClickAd)

namespace {
// act() looks names up by position, so the entries must stay in AdType order with no gaps.
const std::vector<std::pair<std::string, int>>& adTypeNames() {
  static const std::vector<std::pair<std::string, int>> n = {{"Menu", 0},        {"LevelScreen", 1},
                                                             {"OnPause", 2},     {"LevelFailedComplete", 3},
                                                             {"ExitGame", 4},    {"ShowBanner", 5},
                                                             {"HideBanner", 6}};
  return n;
}
}  // namespace

void OnClickAd::describe(engine::ClassBuilder<OnClickAd>& c) {
  c.field("adCategory", &OnClickAd::adCategory, {{"Banner", 0}, {"Interstitial", 1}});
  c.field("adTriggerType", &OnClickAd::adTriggerType, {{"Click", 0}, {"OnEnable", 1}});
  c.field("adType", &OnClickAd::adType, adTypeNames());
  c.method("OnClick", &OnClickAd::OnClick);
}

void OnClickAd::OnEnable() {
  if (adTriggerType == AdTriggerType::OnEnable) act();
}

void OnClickAd::OnClick() {
  if (adTriggerType == AdTriggerType::Click) act();
}

// For a full-screen ad the enum value is the sequence index: LevelFailedComplete asks for sequence
// 3. A number outside the name table is logged as digits.
void OnClickAd::act() {
  AdManager* ads = AdManager::Instance();
  if (adCategory == AdCategory::Interstitial) {
    if (ads) ads->ShowSequence(static_cast<int>(adType));
    const int i = static_cast<int>(adType);
    engine::Log::info("Show Ad : " + (i >= 0 && i < static_cast<int>(adTypeNames().size()) ? adTypeNames()[static_cast<std::size_t>(i)].first : std::to_string(i)));
  } else if (adType == AdType::ShowBanner) {
    if (ads) ads->ShowBanner();
    engine::Log::info("Show Banner Ad");
  } else {
    if (ads) ads->HideBanner();
    engine::Log::info("Hide Banner Ad");
  }
}

}  // namespace game

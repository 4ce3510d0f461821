/*
 * Asks the AdManager for a screen's ads as the component starts; with no manager in the scene,
 * Start does nothing.
 */
#include "game/services/AdShow.h"

#include "game/services/AdManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AdShow)
ENGINE_REGISTER_COMPONENT(ShowRectangle)

void AdShow::Start() {
  if (AdManager* ads = AdManager::Instance()) {
    ads->ShowSequence(1);
    ads->ShowTamarinBannerRectangle();
    ads->ShowBanner();
  }
}

void ShowRectangle::Start() {
  if (AdManager* ads = AdManager::Instance()) ads->ShowTamarinBannerRectangle();
}

}  // namespace game

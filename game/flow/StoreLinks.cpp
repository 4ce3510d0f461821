/*
 * Looks the addresses up at the time of the call and keeps no copy, so a changed setting shows in
 * the next call.
 */
#include "game/flow/StoreLinks.h"

#include "engine/platform/AdSettings.h"
#include "engine/platform/SystemLinks.h"
#include "game/services/AdManager.h"

namespace game {

std::string StoreLinks::appPage() {
  // Without an ad manager, or with its RateLink empty, the amazon flag picks the page.
  if (AdManager* ads = AdManager::Instance(); ads && !ads->RateLink.empty()) return ads->RateLink;
  const engine::AdSettings& s = engine::AdSettings::current();
  return s.amazon ? s.rateLinkAmazon : s.rateLinkAndroid;
}

std::string StoreLinks::makerPage() { return engine::AdSettings::current().makerPage; }
std::string StoreLinks::privacyPolicy() { return engine::AdSettings::current().privacyPolicy; }

void StoreLinks::open(std::string_view address) { engine::SystemLinks::open(address); }

}  // namespace game

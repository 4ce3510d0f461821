/*
 * Requests banners and an interstitial from the primary ad network and keeps the interstitial
 * supplied. Each request creates a new ad object, attaches any handlers and then loads it. The
 * interstitial's close and failure handlers lead back through ReinitializeIterstitial() to a new
 * request with the stored ID, until the failure limit stops it. The handlers capture this, so the
 * object must stay at its address while its interstitials can raise events.
 */
#include "game/services/Tamarin.h"

#include "engine/log/Log.h"

namespace game {

using engine::Log;

engine::AdRequest Tamarin::createRequest() {
  engine::AdRequest r;
  r.addExtra("color_bg", "9B30FF");
  return r;
}

void Tamarin::RequestInterstitial(const std::string& adID) {
  interstitialID = adID;
  // Called from a handler of the current ad, this keeps that ad alive while its handler is still
  // running. The ad retired before it is destroyed here.
  if (interstitial) retired_ = std::move(interstitial);
  interstitial = engine::AdPlatform::primary().createInterstitial(adID);
  interstitial->onAdLoaded = [] { Log::info("HandleInterstitialLoaded event received."); };
  interstitial->onAdFailedToLoad = [this](const std::string& message) {
    Log::info("HandleInterstitialFailedToLoad event received with message: " + message);
    Log::info("HandleInterstitialFailedToLoad");
    // The counter is compared before it goes up: failures 1 to 20 (values 0 to 19) reload, and the
    // 21st sets interstitialStopped. A successful load does not reset the counter, so failures add
    // up over the object's life.
    if (interstitialFailedCounter++ <= 19) ReinitializeIterstitial();
    else interstitialStopped = true;
  };
  interstitial->onAdOpening = [] { Log::info("HandleInterstitialOpened event received"); };
  interstitial->onAdClosed = [this] {
    Log::info("HandleInterstitialClosing event received");
    Log::info("HandleInterstitialClosed event received");
    ReinitializeIterstitial();
  };
  interstitial->onAdLeavingApplication = [] { Log::info("HandleInterstitialLeftApplication event received"); };
  // Loading comes after the handlers are attached, so that no event can arrive before there is a
  // handler for it.
  interstitial->loadAd(createRequest());
  interstitialShowed = false;
}

// True only when show() was called. The showed flag blocks a second show of the same ad until a
// new request clears it; the stopped flag is not cleared in this class.
bool Tamarin::ShowInterstitial() {
  if (interstitialShowed || interstitialStopped) {
    Log::info("Interstitial already showed");
    return false;
  }
  if (interstitial && interstitial->isLoaded()) {
    interstitial->show();
    interstitialShowed = true;
    return true;
  }
  Log::info("Interstitial is not ready yet.");
  return false;
}

void Tamarin::ReinitializeIterstitial() {
  RequestInterstitial(interstitialID);
  interstitialShowed = false;
}

void Tamarin::RequestBanner(const std::string& adID, engine::AdSize adSize, engine::AdPosition adPosition) {
  // Assigning the new view destroys the previous banner, so a repeated request replaces it.
  bannerView = engine::AdPlatform::primary().createBanner(adID, adSize, adPosition);
  bannerView->onAdLoaded = [] { Log::info("HandleAdLoaded event received."); };
  bannerView->onAdFailedToLoad = [](const std::string& message) {
    Log::info("HandleFailedToReceiveAd event received with message: " + message);
  };
  bannerView->onAdOpening = [] { Log::info("HandleAdOpened event received"); };
  bannerView->onAdClosed = [] {
    Log::info("HandleAdClosing event received");
    Log::info("HandleAdClosed event received");
  };
  bannerView->onAdLeavingApplication = [] { Log::info("HandleAdLeftApplication event received"); };
  bannerView->loadAd(createRequest());
}

void Tamarin::RequestBanner02(const std::string& adID, engine::AdSize adSize, engine::AdPosition adPosition) {
  bannerView02 = engine::AdPlatform::primary().createBanner(adID, adSize, adPosition);
  bannerView02->loadAd(createRequest());
}

void Tamarin::RequestBannerRectangle(const std::string& adID, engine::AdSize adSize, engine::AdPosition adPosition) {
  bannerViewRectangle = engine::AdPlatform::primary().createBanner(adID, adSize, adPosition);
  bannerViewRectangle->loadAd(createRequest());
}

}  // namespace game

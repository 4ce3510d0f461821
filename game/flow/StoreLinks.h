#pragma once
// The store, maker and policy pages of this build (deployment settings, content/ads.json "store"),
// and the one way the menus open a link: the platform's link opener, every part encoded.
#include <string>
#include <string_view>

namespace game {

namespace StoreLinks {
/// The store page in use: the ad sequencer's RateLink, else the page of the build's store.
std::string appPage();
std::string makerPage();
std::string privacyPolicy();
void open(std::string_view address);
}  // namespace StoreLinks

}  // namespace game

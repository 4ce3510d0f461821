#pragma once
// The store and policy addresses of this build, and the one way the menus open a link. There is
// no link handler on this platform yet: opening one writes a log line.
#include <string_view>

namespace game {

namespace StoreLinks {
inline constexpr std::string_view kAppPage = "https://play.google.com/store/apps/details?id=com.airborne.game";
inline constexpr std::string_view kMakerPage = "https://play.google.com/store/apps/developer?id=Airborne";
inline constexpr std::string_view kPrivacyPolicy = "https://airborne.example.org/privacy";
void open(std::string_view address);
}  // namespace StoreLinks

}  // namespace game

#pragma once
// Calls from the HUD into level pieces that land separately; each becomes a direct call as soon
// as its class exists.
#include <string>

namespace engine {
class Component;
}

namespace game::levellinks {

void showRewardedPanel();
void setUiText(engine::Component& owner, const std::string& text);

}  // namespace game::levellinks

/*
 * Registers three components that only hold references, and binds each member to a name so that
 * the engine can reach it by that name.
 */
#include "game/level/HudData.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GuiTextures)
ENGINE_REGISTER_COMPONENT(GUITextureScript)
ENGINE_REGISTER_COMPONENT(WheelGUIControl)

void GuiTextures::describe(engine::ClassBuilder<GuiTextures>& c) {
  using engine::AssetType;
  // Each name is the key the texture is bound under, so renaming a member means keeping the string
  // or changing the data that uses it.
  c.asset("ring", &GuiTextures::ring, AssetType::Texture);
  c.asset("plane", &GuiTextures::plane, AssetType::Texture);
  c.asset("statistics", &GuiTextures::statistics, AssetType::Texture);
  c.asset("arrowLeft", &GuiTextures::arrowLeft, AssetType::Texture);
  c.asset("arrowRight", &GuiTextures::arrowRight, AssetType::Texture);
  c.asset("buttonUp", &GuiTextures::buttonUp, AssetType::Texture);
  c.asset("buttonDown", &GuiTextures::buttonDown, AssetType::Texture);
}

void GUITextureScript::describe(engine::ClassBuilder<GUITextureScript>& c) {
  c.asset("leftTouch", &GUITextureScript::leftTouch, engine::AssetType::Texture);
}

void WheelGUIControl::describe(engine::ClassBuilder<WheelGUIControl>& c) {
  // A node reference is bound with `field`; textures go through `asset`, which also states their
  // type.
  c.field("plane", &WheelGUIControl::plane);
  c.asset("wheelGUI", &WheelGUIControl::wheelGUI, engine::AssetType::Texture);
}

}  // namespace game

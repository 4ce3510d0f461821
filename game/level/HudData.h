#pragma once
// HUD components that only carry data for the scene: texture sets and references that other
// pieces read. They have no behaviour of their own.
#include "engine/scene/Component.h"

namespace game {

class GuiTextures : public engine::Component {
  ENGINE_COMPONENT(GuiTextures)

 public:
  engine::AssetRef ring, plane, statistics, arrowLeft, arrowRight, buttonUp, buttonDown;
  static void describe(engine::ClassBuilder<GuiTextures>& c);
};

/// On the node "PlanePropertiesGUI".
class GUITextureScript : public engine::Component {
  ENGINE_COMPONENT(GUITextureScript)

 public:
  engine::AssetRef leftTouch;
  static void describe(engine::ClassBuilder<GUITextureScript>& c);
};

class WheelGUIControl : public engine::Component {
  ENGINE_COMPONENT(WheelGUIControl)

 public:
  engine::Ref<engine::Node> plane;
  engine::AssetRef wheelGUI;
  static void describe(engine::ClassBuilder<WheelGUIControl>& c);
};

}  // namespace game

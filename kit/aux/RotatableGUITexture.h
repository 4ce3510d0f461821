#pragma once
// A screen texture that can be turned about its centre (a bank or horizon marker). Its anchor is
// its node's local position in viewport units (x, y 0..1 from the bottom-left); the local z is its
// drawing depth.
#include "engine/gui/GUI.h"
#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace kit {

class RotatableGUITexture : public engine::Component {
  ENGINE_COMPONENT(RotatableGUITexture)
 public:
  float angle = 0.0f;  ///< degrees about the centre, the GUI's rotation sense
  engine::AssetRef texture;
  engine::Color color{0.5f, 0.5f, 0.5f, 0.5f};  ///< drawn at twice this: 0.5 grey is the plain image
  float insetX = 0.0f, insetY = 0.0f, insetWidth = 128.0f, insetHeight = 128.0f;  ///< pixels around the anchor
  bool autoRefresh = true;
  engine::Rect rect{};           ///< GUI pixels, origin top-left
  engine::Vector2 pivot{};       ///< the rectangle's centre
  engine::Color internalcolor{0.0f, 0.0f, 0.0f, 1.0f};

  static void describe(engine::ClassBuilder<RotatableGUITexture>& c);

  /// The screen rectangle and its centre, for the screen's size now.
  void refresh();

  void Start() override;
  void OnGUI() override;
};

}  // namespace kit

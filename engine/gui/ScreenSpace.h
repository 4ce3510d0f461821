#pragma once
// Screen-space textures and texts: flat HUD elements placed by pixel rectangles relative to an
// anchor on the screen, y up. The anchor is the node's local position x and y in 0..1 of the
// screen (0.5, 0.5: the middle). Unlike canvas elements they are not scaled to the screen; the
// level's layout scaler does that once at start. They draw beneath the canvas and the
// immediate-mode GUI, each in its own colour.
#include <string>

#include "engine/gui/GUI.h"
#include "engine/scene/Component.h"

namespace engine {

class GUITexture : public Component {
  ENGINE_COMPONENT(GUITexture)

 public:
  AssetRef texture;  ///< empty: a plain fill of `color`
  Color color = Color::white();
  /// Pixels from the anchor, y up: left, bottom, width, height.
  float insetX = 0, insetY = 0, insetWidth = 64, insetHeight = 64;

  Rect pixelInset() const { return {insetX, insetY, insetWidth, insetHeight}; }
  void setPixelInset(const Rect& r);

  static void describe(ClassBuilder<GUITexture>& c);

  /// The anchor in screen pixels, origin bottom-left.
  Vector2 anchorPixels() const;
  /// The rectangle in input coordinates (pixels, origin bottom-left, y up).
  Rect screenRect() const;
  /// True when a point in input coordinates lies inside.
  bool hitTest(Vector2 p) const { return screenRect().contains(p); }

  void OnGUI() override;
};

class GUIText : public Component {
  ENGINE_COMPONENT(GUIText)

 public:
  std::string text;
  Color color = Color::white();
  int fontSize = 20;  ///< pixels; 0: the skin's
  bool bold = false;
  std::string font;   ///< a font name, kept for the layout; one font is drawn
  /// Pixels from the anchor, y up.
  Vector3 pixelOffset{0, 0, 0};
  TextAnchor anchor = TextAnchor::MiddleCenter;

  static void describe(ClassBuilder<GUIText>& c);

  void OnGUI() override;
};

}  // namespace engine

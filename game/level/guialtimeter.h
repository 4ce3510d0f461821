#pragma once
// The speed dial: a face with the speed needle and the planned-speed needle, drawn in each GUI
// pass at a size that follows the screen width.
#include <vector>

#include "engine/gui/GUI.h"
#include "engine/scene/Component.h"

namespace game {

class PlaneController;

class guialtimeter : public engine::Component {
  ENGINE_COMPONENT(guialtimeter)

 public:
  int a = 20;  ///< label font scale: the font is a·W/800 pixels
  std::vector<engine::AssetRef> tachoMeter{engine::AssetRef{"dial"}, engine::AssetRef{"dial"}};
  bool gegiMoveflage = false;
  float tachoMeterDimension = 1.0f;
  engine::AssetRef tachoMeterNeedle{"needle"};
  engine::AssetRef tachoMeterNeedle1{"needle"};
  engine::Vector3 tachoMeterNeedleSize{0, 0, 0};   ///< pixels (x, y); zero: from the texture
  engine::Vector3 tachoMeterNeedle1Size{0, 0, 0};  ///< pixels (x, y); zero: from the texture
  engine::Vector3 tachoMeterPosition{0, 0, 0};     ///< pixels, the dial's top-left corner
  engine::Ref<PlaneController> planespeed;

  /// What one pass draws, for a screen of W x H pixels (GUI coordinates, y down).
  struct Layout {
    int face = 0;
    engine::Vector2 corner;
    engine::Rect dial;
    engine::Rect needle, needle1;
    float needleAngle = 0, needle1Angle = 0;  ///< degrees, clockwise on screen
  };
  static Layout layout(float W, float H, bool moved, float dimension, engine::Vector2 needleSize,
                       engine::Vector2 needle1Size, float speed, float plannedSpeed);

  static void describe(engine::ClassBuilder<guialtimeter>& c);
  void Start() override;
  void OnGUI() override;

  /// The label font size of the last pass.
  int labelFontSize() const { return labelFontSize_; }

 private:
  int labelFontSize_ = 0;
};

}  // namespace game

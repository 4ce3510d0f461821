#pragma once
// The smaller instruments of the HUD: the radar altimeter, the arrow toward the next checkpoint,
// the layout scaler, the wheel marker and a pressable speed control.
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Slider;
class Button;
}  // namespace engine

namespace game {

class groundtrigger;

/// On the node "Altitude".
class AltitudeCalculateScript : public engine::Component {
  ENGINE_COMPONENT(AltitudeCalculateScript)

 public:
  float Altitude = 0.0f;  ///< m
  engine::Ref<engine::Slider> slider;

  static void describe(engine::ClassBuilder<AltitudeCalculateScript>& c);
  void Update() override;
};

class Arrow : public engine::Component {
  ENGINE_COMPONENT(Arrow)

 public:
  void Update() override;
};

/// Scales the screen-space layout under its node, made for 800 x 480, to the screen. It does so
/// when the scene wakes, so that controls reading their rectangles on start (the gear lever, the
/// brake switch) already see the scaled ones, and again whenever the screen changes size (a
/// phone turned, a browser's bars coming and going), so every control stays on the screen.
class GuiScale : public engine::Component {
  ENGINE_COMPONENT(GuiScale)

 public:
  std::string font;

  static void describe(engine::ClassBuilder<GuiScale>& c);
  void Awake() override;
  void Update() override;
  /// The scaling itself, for a screen of W x H pixels.
  void scaleTo(int W, int H);
  /// From the screen it was last scaled for to one of W x H pixels, the controls' places too.
  void rescaleTo(int W, int H);

 private:
  /// Every texture's rectangle and every text's offset under the node, by `a` across, `b` down.
  void scalePlaces(float a, float b);
  int width_ = 0, height_ = 0;  ///< pixels: the screen the layout is scaled for now
};

class airwheeldown : public engine::Component {
  ENGINE_COMPONENT(airwheeldown)

 public:
  engine::Ref<groundtrigger> gttr;

  static void describe(engine::ClassBuilder<airwheeldown>& c);
  void Start() override;
  void Update() override;
};

class MySpeed : public engine::Component {
  ENGINE_COMPONENT(MySpeed)

 public:
  engine::Ref<engine::Button> button;
  bool pressing = false;
  float input = 0.0f;

  static void describe(engine::ClassBuilder<MySpeed>& c);
  void OnPointerDown() { pressing = true; }
  void OnPointerUp() { pressing = false; }
  void OnPress(bool isPressed) { pressing = isPressed; }
  void Update() override;
  void OnDisable() override;
};

}  // namespace game

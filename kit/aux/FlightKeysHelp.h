#pragma once
// The flight keys and gamepad controls of a kit aircraft, shown in the GUIText (over the GUITexture
// panel) on the same node until the pilot's first input (a key, a mouse button, the wheel or a
// stick), then hidden.
#include <string_view>

#include "engine/scene/Component.h"

namespace kit {

class FlightKeysHelp : public engine::Component {
  ENGINE_COMPONENT(FlightKeysHelp)
 public:
  /// The list, one control a line; the README shows the same.
  static constexpr std::string_view kText =
      "W/S, Up/Down: pitch   A/D, Left/Right: roll   Q/E: rudder\n"
      "R/T: throttle   1..9, 0: 10..100 %   Delete: idle   Space: afterburner\n"
      "G: gear   F: flaps   B: brakes   Z: smoke   Shift + key: trim\n"
      "C: next camera   V: fly-by   mouse: look, orbit   wheel: zoom\n"
      "O: back into the air (Shift+O higher)   U: stop turning   I K J L Y H: push\n"
      "Gamepad: left stick flies, triggers throttle, shoulders rudder,\n"
      "right stick looks, A afterburner, B brakes, Back camera,\n"
      "stick clicks: fly-by (left), recover (right)   Esc: quit";

  static void describe(engine::ClassBuilder<FlightKeysHelp>&) {}
  void Start() override;
  void Update() override;
  /// True once the help was taken away.
  bool dismissed() const { return dismissed_; }

 private:
  bool dismissed_ = false;
};

}  // namespace kit

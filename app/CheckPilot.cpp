// A stand-in pilot for scenes that check the window without the game's plane: it flies its node
// forward at a steady speed and turns with the "Horizontal" and "Vertical" axes.
#include <string>

#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

namespace app {

class CheckPilot : public engine::Component {
  ENGINE_COMPONENT(CheckPilot)
 public:
  float speed = 30.0f;        ///< m/s along the node's forward axis
  float turnRate = 40.0f;     ///< deg/s of heading at full stick
  float climbRate = 20.0f;    ///< deg/s of pitch at full stick

  static void describe(engine::ClassBuilder<CheckPilot>& c) {
    c.field("speed", &CheckPilot::speed);
    c.field("turnRate", &CheckPilot::turnRate);
    c.field("climbRate", &CheckPilot::climbRate);
  }
  void FixedUpdate() override {
    float dt = engine::Time::deltaTime();
    engine::Transform& t = transform();
    float h = engine::Input::getAxis("Horizontal"), v = engine::Input::getAxis("Vertical");
    t.rotate({-v * climbRate * dt, 0.0f, 0.0f});
    t.rotate({0.0f, h * turnRate * dt, 0.0f}, true);
    t.setPosition(t.position() + t.forward() * speed * dt);
  }
};
ENGINE_REGISTER_COMPONENT(CheckPilot)

/// A speed dial drawn in immediate mode: a face, a needle turned about the dial's centre by the
/// pilot's speed, and a label, laid out for 800 x 480 and scaled.
class CheckDial : public engine::Component {
  ENGINE_COMPONENT(CheckDial)
 public:
  engine::Ref<CheckPilot> pilot;
  float degreesPerUnit = 4.0f;  ///< needle turn per m/s

  static void describe(engine::ClassBuilder<CheckDial>& c) {
    c.field("pilot", &CheckDial::pilot);
    c.field("degreesPerUnit", &CheckDial::degreesPerUnit);
  }
  void OnGUI() override {
    using engine::GUI;
    float W = static_cast<float>(GUI::screenWidth()), H = static_cast<float>(GUI::screenHeight());
    float size = 0.18f * W;
    engine::Rect dial{W - size - W / 50, H - size - H / 30, size, size};
    GUI::DrawTexture(dial, "dial");
    float speed = pilot ? pilot->speed : 0.0f;
    engine::GuiMatrix saved = GUI::matrix;
    engine::GUIUtility::RotateAroundPivot(speed * degreesPerUnit, dial.center());
    GUI::color = {1.0f, 0.55f, 0.1f, 1.0f};
    GUI::DrawTexture({dial.x, dial.y, size, size}, "needle");
    GUI::color = engine::Color::white();
    GUI::matrix = saved;
    engine::GUIStyle style = engine::GUISkin::find("HUD").label;
    style.fontSize = static_cast<int>(24 * W / 800);
    GUI::Label({dial.x, dial.y + size * 0.62f, size, size * 0.3f}, std::to_string(static_cast<int>(speed)) + " m/s", style);
  }
};
ENGINE_REGISTER_COMPONENT(CheckDial)

}  // namespace app

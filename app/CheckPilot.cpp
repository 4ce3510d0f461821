// A stand-in pilot for scenes that check the window without the game's plane: it flies its node
// forward at a steady speed and turns with the "Horizontal" and "Vertical" axes.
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

}  // namespace app

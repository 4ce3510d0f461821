// The headless loop in-process: what it does when the simulation itself breaks down.
#include <gtest/gtest.h>

#include "app/HeadlessRunner.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"

namespace {

/// Pushes its body past what a float holds: finite inputs, an infinite result.
class Runaway : public engine::Component {
  ENGINE_COMPONENT(Runaway)
 public:
  // A float holds up to about 3.4e38, so one push of 3.0e38 fits but two add up to 6.0e38 and
  // overflow. The node must already carry a Rigidbody, as the pointer is used unchecked.
  void FixedUpdate() override {
    auto* rb = node().getComponent<engine::Rigidbody>();
    rb->addForce({3.0e38f, 0, 0}, engine::ForceMode::VelocityChange);
  }
};
ENGINE_REGISTER_COMPONENT(Runaway)

}  // namespace

TEST(HeadlessRunner, StopsTheMomentABodyStopsBeingFinite) {
  engine::Engine engine;
  engine::SceneSource source;
  source.prepare = [] { return engine::SceneSource::Prepared(); };
  source.build = [](engine::Scene& scene, const engine::SceneSource::Prepared&) {
    engine::Node* n = scene.createNode("Runaway");
    n->addComponent<engine::Rigidbody>()->setUseGravity(false);
    n->addComponent<Runaway>();
    return true;
  };
  engine.scenes().registerScene("Broken", std::move(source));
  app::HeadlessRunner runner(engine);
  app::HeadlessOptions o;
  o.scene = "Broken";
  // At 0.02 s a frame this asks for 12 seconds, so fewer than 10 fixed steps at the end shows that
  // the run was cut short.
  o.frames = 600;
  o.frameLength = 0.02f;
  nlohmann::json report;
  std::string error;
  EXPECT_FALSE(runner.run(o, report, error));
  EXPECT_TRUE(runner.diverged());
  // Only the start of the message is compared, which leaves the frame number free.
  EXPECT_EQ(error.rfind("the body of /Runaway stopped being finite numbers in frame ", 0), 0u) << error;
  EXPECT_LT(engine.clock().fixedStepCount, 10);
}

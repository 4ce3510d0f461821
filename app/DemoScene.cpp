// The spinner of the "Demo" scene (content/scenes/Demo.json): the frame loop at work.
#include "engine/scene/Engine.h"
#include "engine/scene/RunReport.h"

namespace app {

class DemoSpinner : public engine::Component {
  ENGINE_COMPONENT(DemoSpinner)
 public:
  float degreesPerSecond = 90.0f;  ///< heading rate, deg/s
  int fixedSteps = 0;

  static void describe(engine::ClassBuilder<DemoSpinner>& c) { c.field("degreesPerSecond", &DemoSpinner::degreesPerSecond); }
  void FixedUpdate() override { ++fixedSteps; }
  void Update() override {
    transform().rotate({0.0f, degreesPerSecond * engine::Time::deltaTime(), 0.0f});
  }
};
ENGINE_REGISTER_COMPONENT(DemoSpinner)

namespace {
[[maybe_unused]] const bool kReport = engine::RunReport::addContributor("demo", [](engine::Engine& e, nlohmann::json& r) {
  if (auto* s = e.scene().findFirst<DemoSpinner>()) {
    r["demo"] = {{"heading", s->transform().eulerAngles().y}, {"fixedSteps", s->fixedSteps}};
  }
});
}  // namespace

}  // namespace app

// The kit's demonstration scenes run: at the range the jet's gun strikes the wall and the trainer
// leaves smoke that the crosswind carries; the paraglider flies on.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/SceneFiles.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "kit/aero/GWindBasic.h"
#include "kit/aux/GSGunAux.h"
#include "kit/core/GAircraft.h"

namespace {

std::filesystem::path content() { return std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content"; }

// Loads one scene by file name into its own engine. The input, wind and aircraft statics outlive
// an engine, so they are cleared both before the build and in the destructor, and no test inherits
// another's stick or wind.
struct KitScene {
  engine::Engine engine;
  explicit KitScene(const char* name) {
    engine::Log::setEcho(false);
    engine::Input::reset();
    kit::GWindBasic::reset();
    kit::GAircraft::resetStatics();
    engine.clock().fixedDeltaTime = 0.02f;
    auto prepared = engine::SceneFiles::read(content() / "scenes" / (std::string(name) + ".json"),
                                             engine::SceneFiles::Kind::Scene, content());
    // Failures here are EXPECTs because gtest's fatal ASSERT macros return from the function and
    // cannot be used in a constructor.
    EXPECT_TRUE(prepared->ok()) << prepared->error;
    std::string error;
    engine::Scene& s = engine.scene();
    s.beginBuild();
    EXPECT_TRUE(engine::SceneFiles::build(s, *prepared, nullptr, nullptr, error)) << error;
    s.endBuild();
  }
  ~KitScene() {
    engine::Input::reset();
    kit::GWindBasic::reset();
    kit::GAircraft::resetStatics();
  }
  // Frame time equals the fixed step, so 4 s becomes 200 frames; a leftover fraction of a step is
  // dropped.
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) engine.runFrame(0.02f);
  }
  kit::GAircraft* aircraft(const char* name) {
    engine::Node* n = engine.scene().findNode(name);
    return n ? n->getComponent<kit::GAircraft>() : nullptr;
  }
};

}  // namespace

TEST(KitScenes, AtTheRangeTheJetsGunStrikesTheWallAndSmokeDriftsDownwind) {
  KitScene s("KitRange");
  engine::Input::setMousePosition({400.0f, 240.0f});
  // Set after the constructor, which resets the input, and held for the whole run, so the trigger
  // stays pressed through all 200 frames.
  engine::Input::setAxisSource("Fire1", 1.0f);
  s.run(4.0f);
  kit::GAircraft* jet = s.aircraft("Jet");
  ASSERT_NE(jet, nullptr);
  auto* gun = jet->node().getComponentInChildren<kit::GSGunAux>();
  ASSERT_NE(gun, nullptr);
  EXPECT_GT(gun->shots, 20);
  EXPECT_GT(gun->hits, 10);
  EXPECT_FALSE(jet->isCrashed);
  kit::GAircraft* trainer = s.aircraft("Trainer");
  ASSERT_NE(trainer, nullptr);
  // Fatal, because the next line indexes the first of the two trails.
  ASSERT_EQ(trainer->labeled_surfacetrails_count, 2);
  const kit::GTrailFields& smoke = trainer->labeled_surfacetrails[0];
  EXPECT_GT(smoke.lineVertices, 50);
  // The oldest drawn smoke has drifted downwind (+X) of where the trainer's wing tip passed.
  const engine::Vector3 oldest = smoke.lineRenderer->getPosition(smoke.lineVertices - 1);
  // The tip's track is taken as x = -45 - 5 = -50, so passing -40 means at least 10 m of drift.
  EXPECT_GT(oldest.x, -45.0f - 5.0f + 10.0f);
}

TEST(KitScenes, TheParagliderFliesOn) {
  KitScene s("KitParaglider");
  s.run(10.0f);
  kit::GAircraft* pg = s.aircraft("Paraglider");
  ASSERT_NE(pg, nullptr);
  const engine::Vector3 p = pg->transform().position();
  EXPECT_GT(p.z, 80.0f);
  // Ten seconds at 1.7 m/s lose 17 m from 120 m; the 6 m tolerance accepts sink rates from 1.1 to
  // 2.3 m/s.
  EXPECT_NEAR(p.y, 120.0f - 17.0f, 6.0f) << "about 1.7 m/s of sink";
  EXPECT_FALSE(pg->isCrashed);
}

// The one-shot mission volumes: the hint panel, the waypoint cut-scene, the reveal, the volume
// that removes itself, and the rescue's plane requirement.
#include <gtest/gtest.h>

#include "engine/gui/CanvasUI.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/PrefKeys.h"
#include "game/missions/RescueCondition.h"
#include "tests/game/missions/MissionFixture.h"

using namespace game;
using game::testing::MissionTest;

namespace {

// The tests load a level text, send the probe plane once through volumes centred on the origin and
// then read which nodes are visible by path. The scene and its clock belong to the fixture, so
// effects that end after a delay are checked by running more frames after the pass.
class MissionTriggerTest : public MissionTest {
 protected:
  /// Flies the probe through x = 0 along +z; true once it is past.
  void passThrough() {
    // At 25 m/s the plane covers 20 m in the 0.8 s that follow, from z = -10 to about z = 10. Each
    // frame moves it 0.5 m, less than the 2 m depth of the volumes, so it cannot jump over them.
    fly({0, 0, -10}, {0, 0, 25});
    run(0.8);
    // Parked high above and at rest, so that the longer waits after the pass cannot bring it into
    // a volume again.
    fly({0, 500, 0}, {0, 0, 0});
  }
  // A node that is gone and one that is hidden, by itself or through a parent, both give false.
  // Where the difference matters the tests compare findByPath with nullptr.
  bool shown(const char* path) {
    engine::Node* n = scene().findByPath(path);
    return n && n->activeInHierarchy();
  }
};

// The components array is left open on purpose: each volume appends its own script and closes the
// array. No position is given, so all the volumes lie on the origin and a single pass enters every
// one.
const char* kVolume = R"("components": [{"class": "BoxCollider", "isTrigger": true, "size": [10, 10, 2]})";

TEST_F(MissionTriggerTest, HintCutSceneRevealAndRemoval) {
  load(std::string(R"({"name": "Panel", "active": false}, {"name": "Hint", "components": [{"class": "Text"}]},
    {"name": "Cam", "active": false}, {"name": "Smoke"}, {"name": "Next", "active": false}, {"name": "Last"},
    {"name": "HintZone", )") + kVolume + R"(, {"class": "LandingInstruction", "InstructionPanel": "/Panel",
       "Instruction": {"path": "/Hint", "class": "Text"}, "Hinttext": "Land slowly"}]},
    {"name": "Waypoint", )" + kVolume + R"(, {"class": "MissionsPre", "FinalCam": "/Cam", "Parcle": "/Smoke", "NextPoint": "/Next"}]},
    {"name": "Reveal", )" + kVolume + R"(, {"class": "mission13las", "last": "/Last"}]},
    {"name": "Once", )" + kVolume + R"(, {"class": "MapDisable"}]})");
  // Smoke and Last are active in the level text, so finding them hidden here shows that the
  // scripts hid them at the start.
  run(0.1);
  EXPECT_FALSE(shown("Smoke")) << "the cut-scene's effect waits for the plane";
  EXPECT_FALSE(shown("Last")) << "hidden until the plane arrives";
  passThrough();
  EXPECT_TRUE(shown("Panel"));
  EXPECT_EQ(comp<engine::Text>("Hint").text, "Land slowly");
  EXPECT_TRUE(shown("Cam"));
  EXPECT_TRUE(shown("Smoke"));
  EXPECT_TRUE(shown("Last"));
  EXPECT_TRUE(engine::Log::contains("Plane detected!"));
  EXPECT_EQ(scene().findByPath("Once"), nullptr);
  run(2.0);  // 2.2 s after the waypoint
  EXPECT_FALSE(shown("Cam"));
  EXPECT_FALSE(shown("Smoke"));
  EXPECT_TRUE(shown("Next")) << "the next waypoint";
  EXPECT_EQ(scene().findByPath("Waypoint"), nullptr);
  // Still shown here and hidden after 2 s more, so these two checks bracket how long the hint
  // stays.
  EXPECT_TRUE(shown("Panel"));
  run(2.0);  // 4 s after the hint
  EXPECT_FALSE(shown("Panel"));
}

TEST_F(MissionTriggerTest, TheRescueIsLockedForEveryPlaneButSeven) {
  for (int plane : {0, 6, 7}) {
    SCOPED_TRACE(plane);
    // Set before the load, so the condition finds the chosen plane from its first frame on.
    engine::Prefs::setInt(PrefKeys::kSelectedCar, plane);
    load(R"({"name": "Lock", "active": false}, {"name": "Unlock", "active": false},
      {"name": "Rescue", "components": [{"class": "RescueCondition", "RescueLock": "/Lock", "UnlockPanel": "/Unlock"}]})",
         false);
    run(0.1);
    EXPECT_EQ(shown("Lock"), plane != RescueCondition::kRescuePlane);
    if (plane == 0) {
      comp<RescueCondition>("Rescue").UnlockPlane();
      run(0.1);
      EXPECT_TRUE(shown("Unlock"));
      run(4.3);  // the game over: back to the environment selection, with the garage open
      EXPECT_EQ(engine::Prefs::getInt(PrefKeys::kNextLevelPlay), 1);
      EXPECT_FALSE(shown("Unlock"));
    }
    // The pointers are copied first because destroying roots while walking the scene's own list
    // could change that list underfoot. All three passes share one scene, and a leftover "/Lock"
    // could otherwise be found in place of the new one.
    std::vector<engine::Node*> roots;
    for (const auto& r : scene().roots()) roots.push_back(r.get());
    for (engine::Node* r : roots) scene().destroy(r);
    run(0.02);
  }
}

}  // namespace

// The hazards and tutorials over tiny fixture levels: the view shakes and their volumes, the
// damage event's order and timings, the tutorial panels on a first visit only, and the slow
// motion of a tutorial's finish with a pause inside it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gui/CanvasUI.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/flow/PrefKeys.h"
#include "game/level/Gui.h"
#include "game/missions/Hazards.h"
#include "game/missions/Tutorial.h"
#include "tests/game/missions/MissionFixture.h"

using namespace game;
using game::testing::MissionTest;

namespace {

class HazardTest : public MissionTest {
 protected:
  /// Each case on an empty scene: the fixture's load adds to what is there.
  void fresh(const std::string& nodes, bool withPlane = true, int level = 0) {
    // Copies the pointers first, because destroying roots may change the list being walked.
    std::vector<engine::Node*> roots;
    for (const auto& r : scene().roots()) roots.push_back(r.get());
    for (engine::Node* r : roots) scene().destroy(r);
    run(0.02);
    // The event count is static and would carry over from the case before, while the damage test
    // expects exactly 1 in each of its cases.
    planeDamage::resetStatics();
    load(nodes, withPlane, level);
  }
  /// Flies the probe through the volume at x along +z (it enters about 0.34 s in), then parks it.
  void passThrough(float x, double seconds = 0.8) {
    // The volume's near face is at z -1 and the probe reaches 0.5 ahead of its centre, so contact
    // comes at z -1.5: 8.5 units at 25 a second is 0.34 s. It is clear again at z 1.5, after 0.46
    // s.
    fly({x, 0, -10}, {0, 0, 25});
    run(seconds);
    // Parked 500 up, outside the volumes, so whatever happens next comes from the volume's own
    // timing and not from the probe still being in it.
    fly({x, 500, 0}, {0, 0, 0});
  }
  bool shown(const char* path) {
    // A node that isn't there counts as hidden, where node() would throw. A hidden parent hides
    // the node too.
    engine::Node* n = scene().findByPath(path);
    return n && n->activeInHierarchy();
  }
  engine::Vector3 at(const char* path) { return node(path).transform().position(); }
  static bool near(const engine::Vector3& a, const engine::Vector3& b) {
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f;
  }
};

// Names the node after the whole part of x, such as V100, and puts the trigger there, 10 wide.
// Volumes 100 apart are therefore entered one at a time. The component text must be one complete
// JSON object.
std::string volume(float x, const std::string& component) {
  return R"({"name": "V)" + std::to_string(static_cast<int>(x)) + R"(", "transform": {"position": [)" + std::to_string(x) +
         R"(, 0, 0]}, "components": [{"class": "BoxCollider", "isTrigger": true, "size": [10, 10, 2]}, )" + component +
         "]}";
}

TEST_F(HazardTest, AShakeHoldsItsBoundsForItsLengthThenReturnsToItsCentre) {
  // Equal bounds leave a random shake only one offset to choose, which makes it exact to test.
  // Reversed bounds are expected to act as if swapped, so lo and hi are given in sorted order.
  struct Case {
    const char* name;
    const char* fields;
    bool shakes;
    engine::Vector3 lo, hi;  // where the node may be while it shakes, about its centre
    const char* log;         // a line the run must log, or empty
  };
  const Case cases[] = {
      {"fixed offset", R"("axisShakeMin": [1, 2, 3], "axisShakeMax": [1, 2, 3], "timeOfShake": 1)", true, {1, 2, 3}, {1, 2, 3}, ""},
      {"random box", R"("axisShakeMin": [-0.5, 0, -1], "axisShakeMax": [0.5, 0.2, 1], "timeOfShake": 1)", true, {-0.5, 0, -1},
       {0.5, 0.2, 1}, ""},
      {"reversed bounds", R"("axisShakeMin": [0.5, 0, 0], "axisShakeMax": [-0.5, 0, 0], "timeOfShake": 1)", true, {-0.5, 0, 0},
       {0.5, 0, 0}, "shake bounds reversed"},
      {"zero length", R"("axisShakeMin": [1, 1, 1], "axisShakeMax": [1, 1, 1], "timeOfShake": 0)", false, {}, {}, "no shake"},
      {"negative length", R"("axisShakeMin": [1, 1, 1], "axisShakeMax": [1, 1, 1], "timeOfShake": -3)", false, {}, {}, "no shake"},
  };
  const engine::Vector3 centre{5, 10, 0};
  for (const char* cls : {"Turbulence", "Shaking", "damageShake"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(cls) + ": " + c.name);
      // Cleared for each case, so a line logged by an earlier one can't satisfy this one's check.
      engine::Log::clear();
      fresh(std::string(R"({"name": "Cam", "transform": {"position": [5, 10, 0]}, "components": [{"class": ")") + cls + "\", " +
               c.fields + "}]}",
           false);
      // The cast is unchecked. It holds because the shake is the only component in the node's text
      // and the three classes are used here as CameraShake.
      auto* shake = static_cast<CameraShake*>(node("Cam").components().front().get());
      // Twenty frames make 0.4 s, well inside the 1 s length, and each one must stay within the
      // bounds. The 0.7 s after the loop bring the total to 1.1 s.
      for (int i = 0; i < 20; ++i) {
        run(0.02);
        engine::Vector3 off = at("Cam") - centre;
        if (!c.shakes) {
          EXPECT_TRUE(near(off, {})) << "a shake of no length leaves the node alone";
          continue;
        }
        EXPECT_TRUE(off.x >= c.lo.x - 1e-4f && off.x <= c.hi.x + 1e-4f && off.y >= c.lo.y - 1e-4f &&
                    off.y <= c.hi.y + 1e-4f && off.z >= c.lo.z - 1e-4f && off.z <= c.hi.z + 1e-4f)
            << off.x << " " << off.y << " " << off.z;
      }
      if (c.shakes) {
        EXPECT_TRUE(shake->shaking());
      }
      run(0.7);  // past the 1 s length
      EXPECT_FALSE(shake->shaking());
      EXPECT_TRUE(near(at("Cam"), centre)) << "back at its centre";
      if (*c.log) {
        EXPECT_TRUE(engine::Log::contains(c.log)) << c.log;
      }
    }
}

TEST_F(HazardTest, TurbulenceVolumesShareOneShakeLengthAndShakeCameraDoesNotRestartIt) {
  // Both cameras start with their shake disabled, and the three volumes point at the same pair.
  // What one volume uses up of the 5 s is therefore missing for the next.
  load(R"({"name": "Cam", "transform": {"position": [0, 50, 0]}, "components": [{"class": "Turbulence", "enabled": false,
        "axisShakeMin": [0, 1, 0], "axisShakeMax": [0, 1, 0], "timeOfShake": 5}]},
       {"name": "Cockpit", "transform": {"position": [0, 60, 0]}, "components": [{"class": "Turbulence", "enabled": false,
        "axisShakeMin": [0, 2, 0], "axisShakeMax": [0, 2, 0], "timeOfShake": 5}]}, )" +
       volume(0, R"({"class": "TurbulenceEnable", "Camera": "/Cam", "CockpitCamera": "/Cockpit"})") + ", " +
       volume(100, R"({"class": "TurbulenceEnable", "Camera": "/Cam", "CockpitCamera": "/Cockpit"})") + ", " +
       volume(200, R"({"class": "TurbulenceEnable", "Camera": "/Cam", "CockpitCamera": "/Cockpit"})"));
  auto& cam = comp<Turbulence>("Cam");
  run(0.5);
  EXPECT_TRUE(near(at("Cam"), {0, 50, 0})) << "still until a volume switches it on";
  passThrough(0);
  EXPECT_TRUE(cam.enabled());
  EXPECT_TRUE(near(at("Cam"), {0, 51, 0}));
  EXPECT_TRUE(near(at("Cockpit"), {0, 62, 0})) << "both cameras shake";
  // The volume was entered 0.46 s before passThrough returned, so this makes about 2.66 s since
  // entry.
  run(2.2);  // past 2.5 s in the volume
  EXPECT_FALSE(cam.enabled());
  EXPECT_TRUE(cam.shaking()) << "2.5 of its 5 s are left";
  EXPECT_TRUE(near(at("Cam"), {0, 51, 0})) << "switched off mid-shake: left where it was";
  // The second volume switches the shake on for another 2.5 s, which uses up what the first left
  // of the 5 s. This time the shake ends by itself, so the camera goes back to its centre.
  passThrough(100);
  run(2.2);
  EXPECT_FALSE(cam.shaking()) << "the second volume used up the rest, left " << cam.timeOfShake;
  EXPECT_TRUE(near(at("Cam"), {0, 50, 0}));
  // Zero asks for the length set in the scene, while a positive value such as the 1.5 below is
  // taken as the new length.
  cam.ShakeCamera(0);
  EXPECT_FLOAT_EQ(cam.timeOfShake, 5.0f) << "the designer length comes back";
  // The length is 5 again and the component is enabled, yet the camera stays at y 50: neither a
  // refilled length nor a new volume starts a shake that has ended.
  passThrough(200);
  EXPECT_TRUE(cam.enabled());
  EXPECT_TRUE(near(at("Cam"), {0, 50, 0})) << "a finished shake stays finished";
  cam.ShakeCamera(1.5f);
  EXPECT_FLOAT_EQ(cam.timeOfShake, 1.5f);
}

TEST_F(HazardTest, AShakeUnderAMovingCameraFollowsIt) {
  fresh(R"({"name": "Rig", "transform": {"position": [0, 50, 0]}, "children": [{"name": "Shake",
        "transform": {"position": [0, 0, -2]}, "components": [{"class": "Shaking",
        "axisShakeMin": [0, 1, 0], "axisShakeMax": [0, 1, 0], "timeOfShake": 0.5}]}]})",
        false);
  run(0.1);
  EXPECT_TRUE(near(at("Rig/Shake"), {0, 51, -2}));
  // Moves the parent in the middle of the shake. An offset kept in world space would pull the node
  // back to y 51, while a local one gives 80 + 1 = 81.
  node("Rig").transform().setPosition({100, 80, 0});
  run(0.1);
  EXPECT_TRUE(near(at("Rig/Shake"), {100, 81, -2})) << "the offset is about its parent";
  // The total is now 0.7 s, past the 0.5 s length, and the node must return to its local place
  // rather than to where it first stood in the world.
  run(0.5);
  EXPECT_TRUE(near(at("Rig/Shake"), {100, 80, -2})) << "back at its place on the camera";
}

TEST_F(HazardTest, AShakingVolumeShakesForAJolt) {
  load(R"({"name": "Cam", "transform": {"position": [0, 50, 0]}, "components": [{"class": "Shaking", "enabled": false,
        "axisShakeMin": [1, 0, 0], "axisShakeMax": [1, 0, 0], "timeOfShake": 2}]}, )" +
       volume(0, R"({"class": "ShakingEnable", "Camera": "/Cam"})"));
  fly({0, 0, -10}, {0, 0, 25});
  // Entry is at 0.34 s, so the shake has run for about 0.06 s.
  run(0.4);  // just in
  EXPECT_TRUE(comp<Shaking>("Cam").enabled());
  EXPECT_TRUE(near(at("Cam"), {1, 50, 0}));
  // About 0.46 s after entry. The shake's own length is 2 s, so it is the volume that has switched
  // it off here.
  run(0.4);  // past 0.3 s
  EXPECT_FALSE(comp<Shaking>("Cam").enabled());
}

TEST_F(HazardTest, TheDamageEventBurnsRollsAndOrdersALandingInOrder) {
  // Level 0 gets its own order text and level 3 the general one. The last two cases repeat level 3
  // with a pause, once before the fire and once while it burns.
  struct Case {
    int level;
    double pause;  // seconds paused between the entry and the fire
    const char* text;
    bool pauseBurning = false;  // the player pauses while the plane burns
  };
  const Case cases[] = {{0, 0.0, planeDamage::kFirstLevelText},
                        {3, 0.0, planeDamage::kText},
                        {3, 1.0, planeDamage::kText},
                        {3, 0.0, planeDamage::kText, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " pause " + std::to_string(c.pause) + (c.pauseBurning ? " burning" : ""));
    // The time scale is global, so each case sets it back to normal rather than rely on how the
    // one before ended.
    engine::Time::setTimeScale(1.0f);
    // The jolt has zero bounds and the damage shake a fixed 3 up, so the camera's height tells
    // which one is running: 50 or 53. Both last 100 s, longer than the case, so neither ends by
    // itself.
    fresh(R"({"name": "FireFx"}, {"name": "Storm"}, {"name": "Guide"}, {"name": "Flames"}, {"name": "Model"},
         {"name": "PausePanel", "active": false}, {"name": "HUD", "components": [{"class": "Gui", "PausePanel": "/PausePanel"}]},
         {"name": "Order", "components": [{"class": "Text"}]},
         {"name": "Cam", "transform": {"position": [0, 50, 0]}, "components": [
           {"class": "Shaking", "axisShakeMin": [0, 0, 0], "axisShakeMax": [0, 0, 0], "timeOfShake": 100},
           {"class": "damageShake", "enabled": false, "axisShakeMin": [0, 3, 0], "axisShakeMax": [0, 3, 0], "timeOfShake": 100}]}, )" +
             volume(0, R"({"class": "planeDamage", "Fireparticlz": "/FireFx", "Stromparticlz": "/Storm", "EmergenyLanding": "/Guide",
               "Fire": "/Flames", "player": "/Model", "EmergencyText": {"path": "/Order", "class": "Text"}, "Camera": "/Cam"})"),
         true, c.level);
    run(0.1);
    // The four nodes are loaded active, so finding them hidden shows that the component hid them
    // at its start.
    for (const char* n : {"FireFx", "Storm", "Guide", "Flames"}) EXPECT_FALSE(shown(n)) << n << " hidden until the event";
    fly({0, 0, -10}, {0, 0, 25});
    run(0.42);  // entered at about 0.34 s
    fly({0, 500, 0}, {0, 0, 0});
    EXPECT_EQ(planeDamage::events, 1);
    EXPECT_TRUE(shown("Storm"));
    EXPECT_FALSE(comp<Shaking>("Cam").enabled()) << "the jolt stops at once";
    EXPECT_FALSE(shown("Flames"));
    if (c.pause > 0) {
      // Frames still run at scale zero but game time stands still, so the 0.8 s wait for the fire
      // must not move on.
      engine::Time::setTimeScale(0.0f);
      run(c.pause);
      EXPECT_FALSE(shown("Flames")) << "a pause holds the fire back";
      engine::Time::setTimeScale(1.0f);
    }
    run(0.5);  // 0.92 of game time after the start: 0.58 after the entry
    EXPECT_FALSE(shown("Flames"));
    EXPECT_TRUE(comp<engine::Text>("Order").text.empty());
    // About 0.98 s after entry in game time, so the fire, due at 0.8 s, has been burning for less
    // than 0.2 s.
    run(0.4);  // past 0.8 s after the entry
    for (const char* n : {"FireFx", "Guide", "Flames"}) EXPECT_TRUE(shown(n)) << n;
    EXPECT_TRUE(comp<damageShake>("Cam").enabled());
    EXPECT_TRUE(near(at("Cam"), {0, 53, 0})) << "the damage shake runs";
    EXPECT_NEAR(node("Model").transform().eulerAngles().z, planeDamage::kRollDegrees, 1e-3);
    EXPECT_EQ(comp<engine::Text>("Order").text, c.text);
    if (c.pauseBurning) {
      comp<Gui>("HUD").pauseButtonPress();
      // Longer than the order's 6 s, so a timer that ignored the pause would have cleared the text
      // by now.
      run(8.0);
      EXPECT_EQ(comp<engine::Text>("Order").text, c.text) << "the order's 6 s stand still in the pause";
      EXPECT_TRUE(shown("Flames"));
      EXPECT_TRUE(shown("PausePanel"));
      comp<Gui>("HUD").resumeButton();
      EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "the flight goes on at normal speed";
      EXPECT_FALSE(shown("PausePanel"));
    }
    // The order is due to go 6.8 s after entry. This reaches about 6.58 s and the next half second
    // about 7.08 s, one on each side of that moment.
    run(5.6);  // under 6 s after the fire
    EXPECT_EQ(comp<engine::Text>("Order").text, c.text);
    run(0.5);
    EXPECT_TRUE(comp<engine::Text>("Order").text.empty()) << "the order goes after 6 s";
    EXPECT_TRUE(shown("Flames")) << "the fire burns on";
  }
}

TEST_F(HazardTest, TheCameraOfTheSafeLandingShowsOnArrival) {
  // EndCam is loaded active, so the component itself has to hide it until the probe arrives.
  load(R"({"name": "EndCam"}, )" + volume(0, R"({"class": "planeDamageMissionComplete", "Camera": "/EndCam"})"));
  run(0.1);
  EXPECT_FALSE(shown("EndCam"));
  passThrough(0);
  // About 2.96 s after entry. The test asks only that the camera is on by then, not when it came
  // on.
  run(2.5);
  EXPECT_TRUE(shown("EndCam"));
}

TEST_F(HazardTest, TheTutorialPanelsShowOnTheFirstVisitOfAFirstLevelOnly) {
  // Panels show on level 0 while the component's own seenKey is unset. The fourth case has the
  // other key stored and must still show them.
  struct Case {
    int level;
    const char* seenKey;
    const char* stored;  // a preference set to 1 before the visit, or empty
    bool shows;
  };
  const Case cases[] = {
      {0, "Toturial", "", true},         {0, "Toturial", "Toturial", false}, {2, "Toturial", "", false},
      {0, "Toturial1", "Toturial", true}, {0, "Toturial1", "Toturial1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("level ") + std::to_string(c.level) + " key " + c.seenKey + " stored " + c.stored);
    // Clears what the case before stored, as a panel that was shown may have set its own key.
    engine::Prefs::deleteAll();
    if (*c.stored) engine::Prefs::setInt(c.stored, 1);
    const std::string level = std::string(R"({"name": "Panel", "active": false}, {"name": "CamPanel", "active": false},
      {"name": "Teacher", "components": [{"class": "Tutorial", "TutorialPanel": "/Panel", "CameraTutorialPanel": "/CamPanel",
       "seenKey": ")") + c.seenKey + "\"}]}";
    fresh(level, false, c.level);
    run(0.1);
    EXPECT_EQ(shown("Panel"), c.shows);
    // This is 9.9 s after loading, just under the first panel's 10 s. The next 0.2 s step over
    // that mark, and the camera panel takes over.
    run(9.8);
    EXPECT_EQ(shown("Panel"), c.shows) << "10 s of the first panel";
    EXPECT_FALSE(shown("CamPanel"));
    run(0.2);
    EXPECT_FALSE(shown("Panel"));
    EXPECT_EQ(shown("CamPanel"), c.shows);
    run(3.0);
    EXPECT_FALSE(shown("CamPanel"));
    // Expected to be 1 in the first, second and fourth cases, either because showing the panels
    // wrote it or because it was stored beforehand. The level 2 case and the one with only
    // Toturial1 stored leave it at 0.
    EXPECT_EQ(engine::Prefs::getInt(PrefKeys::kToturial), c.shows || std::string(c.stored) == "Toturial" ? 1 : 0);
    if (!c.shows) continue;
    // Loads the same level again without clearing the preferences, so only the stored key can tell
    // this visit from the first.
    fresh(level, false, c.level);
    run(0.2);
    EXPECT_EQ(shown("Panel"), std::string(c.seenKey) != "Toturial") << "a second visit (the damage key waits for the finish)";
  }
}

TEST_F(HazardTest, TutorialPanelsCloseOnTheButton) {
  // Loaded at level 0 with no preferences stored, which the panel needs to open. No seenKey is
  // given, so the component's default applies.
  load(R"({"name": "Panel", "active": false}, {"name": "CamPanel", "active": false},
      {"name": "Teacher", "components": [{"class": "Tutorial", "TutorialPanel": "/Panel", "CameraTutorialPanel": "/CamPanel"}]})",
       false);
  run(0.1);
  ASSERT_TRUE(shown("Panel"));
  // Pressed long before the 10 s are over. The camera panel must stay hidden too, so closing ends
  // the tutorial instead of moving it on.
  comp<Tutorial>("Teacher").Panalsoff();
  run(0.1);
  EXPECT_FALSE(shown("Panel"));
  EXPECT_FALSE(shown("CamPanel"));
}

TEST_F(HazardTest, TheFinishShowsItsPanelInSlowMotionAndAPauseKeepsIt) {
  // Both scripts store the Toturial key on finishing, and only the damage one stores Toturial1 as
  // well.
  struct Case {
    const char* cls;
    int toturial1;
  };
  for (const Case& c : {Case{"TutorialCompleteScript", 0}, Case{"TutorialCompleteDamagePlaneScript", 1}}) {
    SCOPED_TRACE(c.cls);
    engine::Prefs::deleteAll();
    engine::Time::setTimeScale(1.0f);
    fresh(R"({"name": "Done", "active": false}, {"name": "PausePanel", "active": false},
         {"name": "HUD", "components": [{"class": "Gui", "PausePanel": "/PausePanel"}]}, )" +
         volume(0, std::string(R"({"class": ")") + c.cls + R"(", "CompletePanel": "/Done"})"));
    passThrough(0);  // entered about 0.34 s in
    EXPECT_FALSE(shown("Done")) << "a second's wait first";
    comp<Gui>("HUD").pauseButtonPress();
    // The second's wait has 0.46 s behind it at this point. Had the pause counted, it would be
    // over and the panel shown.
    run(2.0);
    EXPECT_FALSE(shown("Done")) << "the wait stands still in a pause";
    comp<Gui>("HUD").resumeButton();
    // Brings the wait to about 1.16 s of game time, just past the second it needs.
    run(0.7);
    EXPECT_TRUE(shown("Done"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), TutorialCompleteScript::kSlowMotion);
    EXPECT_EQ(engine::Prefs::getInt(PrefKeys::kToturial), 1);
    EXPECT_EQ(engine::Prefs::getInt(PrefKeys::kToturial1), c.toturial1);
    comp<Gui>("HUD").pauseButtonPress();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Resuming must return to the scale from before the pause. Setting it to 1 would end the slow
    // motion while the panel is still up.
    comp<Gui>("HUD").resumeButton();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), TutorialCompleteScript::kSlowMotion) << "still slow after the pause";
    EXPECT_TRUE(shown("Done")) << "the panel is not lost";
    comp<Gui>("HUD").retryButtonPress();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "a result button ends the slow motion";
  }
  // The time scale is global, so it is handed back at 1 for the tests that follow.
  engine::Time::setTimeScale(1.0f);
}

}  // namespace

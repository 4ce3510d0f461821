// The stand-in menu scenes say where the player is and offer the way back to the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "engine/content/BuildList.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/level/PlaceholderScreen.h"

using namespace game;

TEST(PlaceholderScreen, MenuScenesShowWhereThePlayerIs) {
  engine::BuildList build;
  std::string error;
  // The real build list is loaded from the source tree, so the scene names in the rows must exist
  // in the shipped content.
  ASSERT_TRUE(build.load(std::string(AIRBORNE_SOURCE_DIR) + "/content", error)) << error;
  struct Row {
    const char* scene;
    const char* title;
  };
  for (const Row& r : {Row{"Main", "Main menu"}, Row{"SelectPlanes", "Plane garage"}}) {
    engine::Engine e;
    build.registerWith(e.scenes());
    ASSERT_TRUE(e.scenes().loadSceneNow(r.scene)) << r.scene;
    // The texts are gathered while a frame is drawn, so there is nothing to search before one has
    // run.
    e.runFrame(1.0f / 60.0f);
    const auto texts = engine::GUI::texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(r.title)), texts.end()) << r.scene;
    auto* screen = e.scene().findFirst<PlaceholderScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->levelScene, "Mission");
  }
}

TEST(PlaceholderScreen, TheButtonLeadsBackToTheLevel) {
  engine::Engine e;
  // A tiny scene takes the level's place. Its single node, levelRoot, is the mark by which the
  // test recognises that the scene has been loaded.
  e.scenes().registerScene("Level", {[] { return engine::SceneSource::Prepared{}; },
                                      [](engine::Scene& s, const engine::SceneSource::Prepared&) {
                                        s.createNode("levelRoot");
                                        return true;
                                      },
                                      {}});
  auto* screen = e.scene().createNode("menu")->addComponent<PlaceholderScreen>();
  screen->levelScene = "Level";
  engine::Input::reset();
  e.runFrame(1.0f / 60.0f);
  // The key goes down in one frame and up in the next, with newFrame before each change, so that
  // both are seen as changes of their own frame. The first frame has already drawn the button.
  engine::Input::newFrame();
  engine::Input::setKey(engine::KeyCode::Return, true);
  e.runFrame(1.0f / 60.0f);
  engine::Input::newFrame();
  engine::Input::setKey(engine::KeyCode::Return, false);
  e.runFrame(1.0f / 60.0f);
  // The scene is asked for afresh, because loading replaces its content. The screen pointer must
  // not be used after this point.
  EXPECT_NE(e.scene().findNode("levelRoot"), nullptr);
  // Input is static, so it is reset here to keep the key and frame state out of later tests.
  engine::Input::reset();
}

TEST(PlaceholderScreen, TheButtonsLabelGrowsWithTheScreen) {
  // The label follows the height of the screen: 22 x 720 / 480 = 33. Scaling by width would give
  // 22 x 1280 / 800 = 35.2 instead.
  for (auto [w, h, size] : {std::tuple{800, 480, 22}, std::tuple{1280, 720, 33}}) {
    engine::Input::reset();
    // The size is set before the frame that draws the label, and after the reset, which could
    // otherwise undo it.
    engine::Input::setScreenSize(w, h);
    engine::GUI::reset();
    engine::Engine e;
    e.scene().createNode("menu")->addComponent<PlaceholderScreen>();
    e.runFrame(1.0f / 60.0f);
    const auto& cmds = engine::GUI::commands();
    auto label = std::find_if(cmds.begin(), cmds.end(), [](const engine::GuiCommand& c) { return c.text == "Back to the level"; });
    ASSERT_NE(label, cmds.end()) << h;
    EXPECT_EQ(label->style.fontSize, size) << h;
  }
  engine::Input::reset();
}

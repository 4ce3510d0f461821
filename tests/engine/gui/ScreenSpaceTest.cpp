// Screen-space textures and texts: anchored pixel rectangles, y up, drawn in the GUI pass.
#include <gtest/gtest.h>

#include "engine/gui/GUI.h"
#include "engine/gui/ScreenSpace.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

using namespace engine;

TEST(ScreenSpace, ATextureSitsAtItsAnchorPlusItsInsetWithYUp) {
  Input::reset();
  Input::setScreenSize(800, 480);
  Engine e;
  Node* n = e.scene().createNode("knob");
  n->transform().setLocalPosition({0.5f, 0.5f, 0});
  auto* t = n->addComponent<GUITexture>();
  t->setPixelInset({100, -50, 40, 20});
  EXPECT_EQ(t->screenRect(), (Rect{500, 190, 40, 20}));
  EXPECT_TRUE(t->hitTest({510, 200}));
  EXPECT_FALSE(t->hitTest({510, 230}));

  e.runFrame(1.0f / 60.0f);
  ASSERT_EQ(GUI::commands().size(), 1u);
  // In the GUI pass y runs down: the top edge is 480 - (190 + 20).
  float minY = 1e9f;
  for (const GuiVertex& v : GUI::commands()[0].vertices) minY = std::min(minY, v.position.y);
  EXPECT_FLOAT_EQ(minY, 270.0f);
  Input::reset();
}

TEST(ScreenSpace, ATextDrawsItsWordsAndAnEmptyOneNothing) {
  Input::reset();
  Engine e;
  auto* t = e.scene().createNode("label")->addComponent<GUIText>();
  e.runFrame(1.0f / 60.0f);
  EXPECT_TRUE(GUI::texts().empty());
  t->text = "UP!";
  e.runFrame(1.0f / 60.0f);
  ASSERT_EQ(GUI::texts().size(), 1u);
  EXPECT_EQ(GUI::texts()[0], "UP!");
  t->color.a = 0;
  GUI::reset();
  e.runFrame(1.0f / 60.0f);
  EXPECT_TRUE(GUI::texts().empty());
}

TEST(ScreenSpace, ElementsDrawBeneathTheCanvasInTheirOwnColour) {
  Input::reset();
  Input::setScreenSize(800, 480);
  Engine e;
  auto* t = e.scene().createNode("warning")->addComponent<GUIText>();
  t->text = "Runway only";
  t->color = {1, 0.3f, 0.2f, 0.5f};
  auto* knob = e.scene().createNode("knob")->addComponent<GUITexture>();
  knob->color = {0.8f, 0.1f, 0.1f, 1};
  // What an instrument drawn earlier in the pass leaves behind.
  GUI::beginPass();
  GUI::contentColor = Color{0, 0, 0, 1};
  GUI::color = Color{1, 1, 1, 0.25f};
  GUIUtility::RotateAroundPivot(90, {400, 240});
  t->OnGUI();
  knob->OnGUI();
  ASSERT_EQ(GUI::commands().size(), 2u);
  const GuiCommand& text = GUI::commands()[0];
  EXPECT_EQ(text.layer, -1);
  EXPECT_EQ(text.color, t->color);
  EXPECT_EQ(text.matrix, GuiMatrix{});
  const GuiCommand& quad = GUI::commands()[1];
  EXPECT_EQ(quad.layer, -1);
  EXPECT_EQ(quad.color, knob->color);
  // The pass's own state is left as it was, and immediate-mode drawing stays on top.
  EXPECT_EQ(GUI::contentColor, (Color{0, 0, 0, 1}));
  EXPECT_EQ(GUI::layer, 1);
  GUI::Label({0, 0, 100, 20}, "dial");
  EXPECT_EQ(GUI::commands().back().layer, 1);
  GUI::reset();
  Input::reset();
}

/*
 * Checks that a line keeps the points, widths, colours and material it is given, and that bad
 * input leaves it unchanged. Materials come either from a shader name or from a table shared by
 * all lines, so the second test resets that table before and after use.
 */
#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "engine/scene/Scene.h"

using engine::LineRenderer;

TEST(LineRenderer, PointsWidthsColoursAndSwitch) {
  engine::Scene scene("t");
  auto* line = scene.createNode("trail")->addComponent<LineRenderer>();
  line->setPositionCount(3);
  line->setPosition(1, {1, 2, 3});
  // An index beyond the count does not grow the line: the count stays 3.
  line->setPosition(7, {9, 9, 9});  // out of range: ignored
  EXPECT_EQ(line->positionCount(), 3);
  EXPECT_EQ(line->getPosition(1), (engine::Vector3{1, 2, 3}));
  // Reading out of range gives the zero vector.
  EXPECT_EQ(line->getPosition(-1), (engine::Vector3{}));
  line->setWidth(0.5f, 0.1f);
  line->setColors(engine::Color::red(), engine::Color::clear());
  EXPECT_FLOAT_EQ(line->endWidth, 0.1f);
  EXPECT_EQ(line->startColor, engine::Color::red());
  line->setEnabled(false);
  EXPECT_FALSE(line->enabled());
}

TEST(LineRenderer, MaterialByShaderThenByResourceName) {
  LineRenderer::resetResources();
  engine::Scene scene("t");
  auto* line = scene.createNode("trail")->addComponent<LineRenderer>();
  EXPECT_TRUE(line->setMaterialFromShader("Particles/Additive"));
  EXPECT_EQ(line->material.shader, "Particles/Additive");
  const engine::LineMaterial before = line->material;
  EXPECT_FALSE(line->setMaterialFromShader("No/Such"));
  EXPECT_FALSE(line->setMaterialFromResource("smoke"));
  EXPECT_EQ(line->material, before);  // unknown names leave the line alone
  // The same name that failed above now succeeds, since the lookup happens when the material is
  // set.
  LineRenderer::addMaterial({"smoke", "Particles/Alpha Blended", {2, 1}, engine::Color::white()});
  EXPECT_TRUE(line->setMaterialFromResource("smoke"));
  EXPECT_EQ(line->material.shader, "Particles/Alpha Blended");
  line->setTextureScale({300, 1});
  EXPECT_EQ(line->material.mainTextureScale, (engine::Vector2{300, 1}));
  LineRenderer::resetResources();
  EXPECT_EQ(LineRenderer::findMaterial("smoke"), nullptr);
}

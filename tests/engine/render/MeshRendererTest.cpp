/*
 * Checks how a terrain turns its height samples into heights at grid corners and at points between
 * them, and which fields the class description offers to the designer.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"

namespace {

TEST(MeshRenderer, TerrainHeightsAreScaledAndInterpolatedAcrossTheCentredGrid) {
  engine::MeshRenderer m;
  m.mesh = engine::MeshRenderer::TMesh::Terrain;
  m.size = {10.0f, 2.0f, 10.0f};
  m.terrainResolution = 2;
  m.terrainHeights = {0.0f, 1.0f, 2.0f, 3.0f};  // (x-,z-) (x+,z-) (x-,z+) (x+,z+)
  // Corner (1, 1) is sample 1 * 2 + 1 = 3, whose value 3 is multiplied by size.y = 2.
  EXPECT_FLOAT_EQ(m.terrainHeight(1, 1), 6.0f);
  EXPECT_FLOAT_EQ(m.terrainHeightAt(-5.0f, -5.0f), 0.0f);
  EXPECT_FLOAT_EQ(m.terrainHeightAt(5.0f, -5.0f), 2.0f);
  // The centre lies equally far from the four corners, so it gets the mean of 0, 2, 4 and 6.
  EXPECT_FLOAT_EQ(m.terrainHeightAt(0.0f, 0.0f), 3.0f);
  EXPECT_FLOAT_EQ(m.terrainHeightAt(6.0f, 0.0f), 0.0f);  // off the grid
  m.terrainHeights.resize(2);                             // short data reads flat
  EXPECT_FLOAT_EQ(m.terrainHeight(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(m.terrainHeight(5, 0), 0.0f);
}

TEST(MeshRenderer, MeshKindsAreDesignerFieldsByName) {
  const engine::FieldInfo* f = engine::MeshRenderer::staticClass().findField("mesh");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind(), engine::FieldKind::Enum);
  EXPECT_EQ(f->value.enumNames.size(), 9u);
  EXPECT_EQ(f->value.enumNames.back().first, "Model");
  const engine::FieldInfo* model = engine::MeshRenderer::staticClass().findField("model");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->value.assetType, engine::AssetType::Model);
}

}  // namespace

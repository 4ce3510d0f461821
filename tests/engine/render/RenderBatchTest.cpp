// What the renderer is asked to draw: enabled renderers on active nodes, with their world pose.
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBatch.h"
#include "engine/scene/Engine.h"

using namespace engine;

TEST(RenderBatch, CollectsEnabledRenderersOnActiveNodesWithTheirWorldMatrix) {
  Engine e;
  Node* parent = e.scene().createNode("plane");
  parent->transform().setPosition({10, 0, 0});
  Node* wing = e.scene().createNode("wing", parent);
  wing->transform().setLocalPosition({0, 2, 0});
  // One negative factor mirrors the mesh and so turns its winding around, which the item has to
  // report. The largest scale is 2, whatever the signs.
  wing->transform().setLocalScale({2, -1, 1});
  auto* r = wing->addComponent<MeshRenderer>();
  r->mesh = MeshRenderer::TMesh::Sphere;
  r->radius = 3;
  r->color = Color::red();
  Node* hidden = e.scene().createNode("hidden");
  hidden->addComponent<MeshRenderer>()->setEnabled(false);
  Node* off = e.scene().createNode("off");
  off->addComponent<MeshRenderer>();
  // The renderer itself stays enabled here; it is left out because its node is inactive.
  off->setActive(false);

  RenderBatch batch;
  std::vector<DrawItem> items;
  batch.collect(e.scene(), items);
  ASSERT_EQ(items.size(), 1u);
  const DrawItem& d = items[0];
  EXPECT_EQ(d.color, Color::red());
  EXPECT_FLOAT_EQ(d.maxScale, 2.0f);
  EXPECT_TRUE(d.mirrored);
  Vector3 origin = d.model.multiplyPoint3x4({0, 0, 0});
  EXPECT_NEAR(origin.x, 10, 1e-5);
  EXPECT_NEAR(origin.y, 2, 1e-5);
  // The mesh is built at its own size, radius 3; the node's scale stays in the matrix.
  Mesh m = batch.build(d);
  EXPECT_NEAR(m.boundsRadius, 3, 0.01);

  // Shapes with the same parameters share one key (one mesh on the GPU).
  Node* twin = e.scene().createNode("twin");
  auto* r2 = twin->addComponent<MeshRenderer>();
  r2->mesh = MeshRenderer::TMesh::Sphere;
  r2->radius = 3;
  r2->color = Color::blue();
  batch.collect(e.scene(), items);
  // Two and not three: collect replaces what the list held before.
  ASSERT_EQ(items.size(), 2u);
  // Red and blue spheres still share a key, so colour is no part of it, while the radius changed
  // below is.
  EXPECT_EQ(items[0].key, items[1].key);
  r2->radius = 4;
  batch.collect(e.scene(), items);
  EXPECT_NE(items[0].key, items[1].key);
}

TEST(RenderBatch, RibbonsFaceTheCameraWithTheirWidth) {
  std::vector<FxVertex> out;
  RenderBatch::ribbon({{0, 0, 0}, {0, 0, 10}}, {2.0f}, {Color::white()}, {0, 10, 5}, out);
  // One segment is a quad of two triangles, hence 6 vertices.
  ASSERT_EQ(out.size(), 6u);
  // Seen from above, the ribbon spreads along x by the width.
  float minX = 1e9f, maxX = -1e9f;
  for (const FxVertex& v : out) minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
  EXPECT_NEAR(maxX - minX, 2.0f, 1e-4);
  out.clear();
  RenderBatch::ribbon({{0, 0, 0}}, {1.0f}, {}, {0, 10, 0}, out);
  EXPECT_TRUE(out.empty()) << "one point is no line";
}

#include <cstdio>
#include <filesystem>

#include "engine/render/PngReader.h"
#include "engine/render/PngWriter.h"

TEST(PngWriter, WritesReadablePngsAndReportsFailures) {
  const unsigned char px[2 * 1 * 4] = {255, 0, 0, 255, 0, 0, 255, 255};
  auto path = std::filesystem::temp_directory_path() / "airborne-png-test.png";
  std::string error;
  ASSERT_TRUE(writePng(path.string(), 2, 1, px, error)) << error;
  PngImage back;
  ASSERT_TRUE(PngReader::readFile(path, back, error)) << error;
  EXPECT_EQ(back.width, 2);
  // Byte 4 + 2 is the blue of the second pixel.
  EXPECT_EQ(back.rgba[4 + 2], 255);
  std::filesystem::remove(path);
  EXPECT_FALSE(writePng("/no/such/folder/x.png", 2, 1, px, error));
  EXPECT_NE(error.find("/no/such/folder/x.png"), std::string::npos);
  // An image of no width is refused without leaving a file; the earlier one was removed above, so
  // exists would show a new one.
  EXPECT_FALSE(writePng(path.string(), 0, 1, px, error));
  EXPECT_FALSE(std::filesystem::exists(path));
}

#include "engine/render/LineRenderer.h"

TEST(RenderBatch, LineRenderersBecomeRibbonsSplitByBlendKind) {
  Engine e;
  Node* n = e.scene().createNode("trail");
  n->transform().setPosition({100, 0, 0});
  auto* l = n->addComponent<LineRenderer>();
  l->points = {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}};
  // The points are now relative to the node at x = 100, so the ribbon must be centred there.
  l->useWorldSpace = false;
  l->setWidth(1, 3);
  l->setColors(Color::white(), {1, 1, 1, 0});
  auto* additive = e.scene().createNode("force")->addComponent<LineRenderer>();
  additive->points = {{0, 0, 0}, {0, 1, 0}};
  additive->setMaterialFromShader("Particles/Additive");
  auto* off = e.scene().createNode("off")->addComponent<LineRenderer>();
  off->points = {{0, 0, 0}, {0, 1, 0}};
  off->setEnabled(false);

  RenderBatch batch;
  std::vector<FxVertex> out;
  // The flag picks the blend kind: false takes the ordinary lines, true the additive ones. The
  // return value counts lines, not vertices, and the disabled line is in neither group.
  EXPECT_EQ(batch.lines(e.scene(), {100, 10, 5}, false, out), 1);
  ASSERT_EQ(out.size(), 12u);  // two segments
  // The width grows from 1 to 3 over 10 units, so half of it is 0.5 + z / 10: at z = 5 the edges
  // lie 1 from the centre.
  for (const FxVertex& v : out) EXPECT_NEAR(std::fabs(v.x - 100), 0.5f + (v.z / 10.0f), 1e-4) << "local points, widening";
  EXPECT_FLOAT_EQ(out.back().a, 0.0f);
  out.clear();
  EXPECT_EQ(batch.lines(e.scene(), {0, 0, -10}, true, out), 1);
}

TEST(RenderBatch, BetweenGameFramesMeshesAndTheirLinesAreDrawnWhereTheNodeIsDrawn) {
  Engine e;
  Node* plane = e.scene().createNode("plane");
  plane->addComponent<MeshRenderer>();
  auto* force = plane->addComponent<LineRenderer>();  // world space, set by the game at the pose of now
  e.runFrame(0.02f);
  e.runFrame(0.02f);  // a frame of its own: the frame after making it would draw it where it is
  // Moved after the last frame, so the node was at z = 0 then and is at 10 now; alpha 0.5 draws it
  // at 5.
  plane->transform().setPosition({0, 0, 10});
  // World points set for the pose of now. Drawn unchanged they would run ahead of the plane, so
  // they must be shifted by the same amount as the node, from 10 to 5 at alpha 0.5.
  force->points = {{0, 0, 10}, {0, 5, 10}};

  RenderBatch batch;
  std::vector<DrawItem> items;
  struct Row {
    float alpha, z;
  };
  for (const Row& row : {Row{0.5f, 5.0f}, Row{1.0f, 10.0f}}) {
    batch.collect(e.scene(), items, row.alpha);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].model.multiplyPoint3x4({0, 0, 0}).z, row.z, 1e-4) << row.alpha;
    std::vector<FxVertex> out;
    ASSERT_EQ(batch.lines(e.scene(), {0, 0, 100}, false, out, row.alpha), 1);  // the ribbon spreads along x
    for (const FxVertex& v : out) EXPECT_NEAR(v.z, row.z, 1e-3) << "the line stays on the plane at " << row.alpha;
  }
}

#include "engine/render/ScreenCapture.h"

TEST(ScreenCapture, RequestsWaitForTheRendererAndAreRefusedWithoutOne) {
  // Availability and waiting requests are static, so the test starts from a clean state, in which
  // captures are refused.
  ScreenCapture::reset();
  EXPECT_FALSE(ScreenCapture::captureAtEndOfFrame("/tmp/x.png")) << "headless: nothing to capture";
  ScreenCapture::setAvailable(true);
  std::vector<std::string> results;
  // Holds a reference to results, so it must not be called once this test has returned.
  auto note = [&](bool ok, const std::string& s) { results.push_back((ok ? "ok " : "failed ") + s); };
  EXPECT_TRUE(ScreenCapture::captureAtEndOfFrame("a.png", note));
  EXPECT_TRUE(ScreenCapture::captureAtEndOfFrame("b.png", note));
  // Sets an error even when it returns true; the success report must still carry the path, and the
  // error text is used for the failed request alone.
  ScreenCapture::serve([](const std::string& path, std::string& error) {
    error = "disk full";
    return path == "a.png";
  });
  EXPECT_EQ(results, (std::vector<std::string>{"ok a.png", "failed disk full"}));
  ScreenCapture::serve([](const std::string&, std::string&) { return true; });
  EXPECT_EQ(results.size(), 2u) << "each request is served once";
  // Makes capture unavailable again, so that later tests do not inherit this one's state.
  ScreenCapture::reset();
}

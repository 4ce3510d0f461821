// Aircraft from Blender: the sample glider's glTF file assembles to the parts of its aircraft file
// and flies the same steps bit for bit; small glTF files show how node transforms, mesh boxes and
// extras make the parts, and that bad names, missing meshes and sheared children are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelCache.h"
#include "engine/render/RenderBatch.h"
#include "engine/scene/Engine.h"
#include "kit/aero/FlightRun.h"
#include "kit/core/AssemblyReport.h"
#include "kit/core/GAircraft.h"
#include "kit/core/GltfAircraft.h"
#include "tests/support/Base64.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// The path starts from the source directory that the build defines, so the tests do not depend on
// the directory they are run from.
fs::path sample(const char* file) { return fs::path(AIRBORNE_SOURCE_DIR) / "content/aircraft" / file; }

// Both files go through the same inspection, and the two reports are compared instead of the
// files, whose formats have nothing in common.
TEST(GltfAircraft, TheGliderFileAssemblesAsItsAircraftFileDoes) {
  engine::Log::setEcho(false);
  json fromJson, fromGltf;
  std::string error;
  ASSERT_TRUE(kit::AssemblyReport::inspectFile(sample("Glider.json"), fromJson, error)) << error;
  ASSERT_TRUE(kit::AssemblyReport::inspectFile(sample("Glider.gltf"), fromGltf, error)) << error;
  // The glTF file is generated, so an edit to Glider.json alone makes this test fail until the
  // script is run again. The failure message says so.
  const char* regenerate = "Glider.gltf is made from Glider.json: python3 content/tools/make_glider_gltf.py";
  EXPECT_EQ(fromJson["lists"], fromGltf["lists"]) << regenerate;
  // The reports are compared by chosen keys and not as a whole.
  for (const char* key : {"body", "mass", "centerOfMass", "inertiaTensor", "unread", "notes", "design"})
    EXPECT_EQ(fromJson[key], fromGltf[key]) << key << "; " << regenerate;
}

TEST(GltfAircraft, TheGliderFliesItsFirstThousandStepsBitForBit) {
  engine::Log::setEcho(false);
  kit::FlightResult a, b;
  std::string error;
  // One set of options serves both runs and only the file changes between them, so a difference
  // can come only from the assembled aircraft.
  kit::FlightOptions o;
  o.seconds = 20.0;  // 1000 steps of 0.02 s
  o.file = sample("Glider.json");
  ASSERT_TRUE(kit::FlightRun::run(o, a, error)) << error;
  o.file = sample("Glider.gltf");
  ASSERT_TRUE(kit::FlightRun::run(o, b, error)) << error;
  // Both lengths are settled before the loop, which indexes the two runs with one counter.
  ASSERT_EQ(a.rows.size(), 1000u);
  ASSERT_EQ(b.rows.size(), 1000u);
  for (std::size_t i = 0; i < a.rows.size(); ++i) {
    // The values are compared without a tolerance, since a tiny difference in one part would grow
    // from step to step. The assertion stops at the first step that differs, which is the useful
    // one.
    ASSERT_EQ(a.rows[i].position, b.rows[i].position) << "step " << i;
    ASSERT_EQ(a.rows[i].velocity, b.rows[i].velocity) << "step " << i;
    ASSERT_EQ(a.rows[i].angularVelocity, b.rows[i].angularVelocity) << "step " << i;
    ASSERT_EQ(a.rows[i].lift, b.rows[i].lift) << "step " << i;
  }
}

// Drawing and flight physics take their geometry from different places: the draw item has its own
// model matrix, the kit uses the part's transform. The test holds the two together.
TEST(GltfAircraft, TheWindowDrawsEachPartsMeshWhereItsBoxIs) {
  engine::Log::setEcho(false);
  engine::Engine engine;
  std::string error;
  engine::Node* root = kit::GltfAircraft::instantiate(sample("Glider.gltf"), engine.scene(), error);
  ASSERT_NE(root, nullptr) << error;
  engine::RenderBatch batch;
  std::vector<engine::DrawItem> items;
  batch.collect(engine.scene(), items);
  int surfaces = 0;
  for (const engine::DrawItem& d : items) {
    // The mesh sits on a child of the part that undoes the box's scale: its unit cube's corners
    // fall on the corners of the box the kit computes with.
    const engine::Node& part = *d.source->node().parent();
    ASSERT_TRUE(kit::GAircraft::hasLabel(part.name(), "_surface_")) << part.path();
    ++surfaces;
    // The corners differ in x and z, so a mesh turned half round the vertical axis would put each
    // one where the other belongs and fail.
    for (const engine::Vector3 corner : {engine::Vector3{0.5f, 0.5f, 0.5f}, engine::Vector3{-0.5f, 0.5f, -0.5f}}) {
      const engine::Vector3 drawn = d.model.multiplyPoint3x4(corner);
      const engine::Vector3 box = part.transform().transformPoint(corner);
      EXPECT_LT((drawn - box).magnitude(), 1e-4f) << part.path();
    }
    // rfind with position 0 tests whether the name starts with this text.
    if (part.name().rfind("AileronLPanel", 0) == 0) {
      EXPECT_GT(d.color.r, 2.0f * d.color.g) << "the aileron is red";
    }
  }
  // The count also guards the loop above, which would pass without a single check if nothing were
  // drawn.
  EXPECT_EQ(surfaces, 11) << "one mesh for each of the glider's surfaces";
}

// A glTF file of the given nodes (glTF's own frame) and one mesh whose box runs from -h to h.
struct GltfFile {
  fs::path path;
  // Nodes refer to each other and to the mesh by index, so the order in the array matters; roots
  // lists the scene's top nodes, by default node 0. With h = 0.5 the mesh is a unit cube, and a
  // node's scale is then directly the size of its box.
  GltfFile(const std::string& name, const json& nodes, float h = 0.5f, const json& roots = {0}) {
    std::string b;
    // The raw bytes of the float are appended, which fits glTF's little-endian buffers on a
    // little-endian machine.
    auto put = [&](float v) { b.append(reinterpret_cast<const char*>(&v), sizeof v); };
    // Two triangles between opposite corners span the whole box.
    for (float v : {-h, -h, -h, h, -h, -h, h, h, h, -h, -h, -h, -h, h, h, h, h, -h}) put(v);
    // The buffer holds 6 vertices of 3 floats, 72 bytes. The byte lengths follow from the string,
    // but count, min and max are written by hand and must be changed together with the vertices.
    json gltf = {{"asset", {{"version", "2.0"}}},
                 {"scene", 0},
                 {"scenes", {{{"nodes", roots}}}},
                 {"nodes", nodes},
                 {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}}}}}}},
                 {"accessors",
                  {{{"bufferView", 0}, {"componentType", 5126}, {"count", 6}, {"type", "VEC3"},
                    {"min", {-h, -h, -h}}, {"max", {h, h, h}}}}},
                 {"bufferViews", {{{"buffer", 0}, {"byteLength", b.size()}}}},
                 {"buffers", {{{"byteLength", b.size()}, {"uri", testsupport::dataUri(b)}}}}};
    // The process id keeps test processes that run at the same time from writing each other's
    // files.
    path = fs::temp_directory_path() / ("airborne-" + std::to_string(::getpid()) + "-" + name + ".gltf");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anyone reads it.
    std::ofstream(path) << gltf.dump();
  }
  // The file lives as long as this object, which therefore has to outlast each load from its path.
  ~GltfFile() { fs::remove(path); }
};

// The components for a top node's extras. The mass of 80 is what the report must give back.
const json kAircraftComponents = json::array(
    {{{"class", "Rigidbody"}, {"mass", 80}}, {{"class", "GAircraft"}, {"globalDebugNodes", false}}});

TEST(GltfAircraft, NodeBoxesAndExtrasMakeTheParts) {
  engine::Log::setEcho(false);
  engine::ModelCache::resetStatics();
  // Blender's default cube runs from -1 to 1: a node scaled (3, 0.05, 1) is a 6 × 0.1 × 2 box.
  // A child of a node that grows to its mesh's box keeps its own place and size.
  const json nodes = json::array(
      {{{"name", "Plane"}, {"children", {1, 2, 3}}, {"extras", {{"components", kAircraftComponents}}}},
       {{"name", "Wing"}, {"mesh", 0}, {"scale", {3, 0.05, 1}}, {"translation", {-1, 0, 0}},
        {"extras", {{"kit", "_surface_id:w_"}, {"shapez", "custom"}}}},
       {{"name", "Tail_surface_"}, {"mesh", 0}, {"scale", {1, 0.02, 0.25}}, {"translation", {0, 0, -3}}},
       {{"name", "Body_surface_"}, {"mesh", 0}, {"scale", {0.5, 0.5, 0.5}}, {"children", {4}}},
       {{"name", "Fin_surface_"}, {"mesh", 0}, {"scale", {0.05, 0.5, 0.5}}, {"translation", {0, 1, 0}}}});
  // With h = 1 the mesh is 2 wide, so each expected size is twice the node's scale: 3, 0.05, 1
  // becomes 6, 0.1, 2.
  GltfFile f("parts", nodes, 1.0f);
  json report;
  std::string error;
  ASSERT_TRUE(kit::AssemblyReport::inspectFile(f.path, report, error)) << error;
  const json& parts = report["lists"]["labeled_surfaces"]["parts"];
  ASSERT_EQ(parts.size(), 4u) << report.dump(2);
  // The part's name is put together from the node name, the "kit" text and then each other extra
  // as key:value_, which gives the label grammar one ordinary name to read.
  EXPECT_EQ(parts[0]["path"], "/Plane/Wing_surface_id:w_shapez:custom_") << "the kit text, then the properties";
  EXPECT_EQ(parts[0]["size"], json({6, 0.1, 2}));
  EXPECT_EQ(parts[0]["fields"]["id"], "w");
  EXPECT_EQ(parts[0]["fields"]["shapeZPositive"], "custom_shape");
  EXPECT_EQ(parts[1]["size"], json({2, 0.04, 0.5}));
  EXPECT_EQ(parts[2]["size"], json({1, 1, 1}));
  EXPECT_EQ(parts[3]["path"], "/Plane/Body_surface_/Fin_surface_");
  EXPECT_EQ(parts[3]["size"], json({0.05, 0.5, 0.5})) << "the body's half scale, times its mesh's 2";
  EXPECT_EQ(report["mass"], 80);
  // glTF's +X is the aircraft's left: the wing at glTF x = -1 is on the right.
  engine::Engine engine;
  // The report holds sizes but not these positions, so the file is loaded once more into a live
  // scene.
  kit::GAircraft* g = nullptr;
  engine::Node* root = kit::GltfAircraft::instantiate(f.path, engine.scene(), error);
  ASSERT_NE(root, nullptr) << error;
  g = root->getComponent<kit::GAircraft>();
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(root->child(0)->transform().localPosition().x, 1.0f);
  // The fin's y of 1 is multiplied by the body's own scale of 0.5. Had it inherited the body's
  // box, which is 1 high, it would sit 1 m up.
  EXPECT_FLOAT_EQ(root->child(2)->child(0)->transform().position().y, 0.5f) << "1 m up in the body's half scale";
}

TEST(GltfAircraft, BadFilesGetAClearMessage) {
  engine::Log::setEcho(false);
  engine::ModelCache::resetStatics();
  struct Row {
    const char* what;
    json nodes;
    const char* message;
  };
  // Builds node 0, an aircraft with the given child indexes. The rows add their faulty nodes from
  // index 1 on, which is why the first message speaks of node #1.
  auto root = [](json children) {
    return json{{"name", "Plane"}, {"children", children}, {"extras", {{"components", kAircraftComponents}}}};
  };
  // Each row breaks one rule in an otherwise small file, and its message is only a part of the
  // full error text.
  const Row rows[] = {
      {"a node without a name", json::array({root({1}), {{"mesh", 0}}}), "node #1 has no name"},
      {"a slash in a name", json::array({root({1}), {{"name", "Wing/L_surface_"}, {"mesh", 0}}}),
       "a name cannot hold \"/\""},
      {"a surface without a mesh", json::array({root({1}), {{"name", "Wing_surface_"}}}),
       "node \"Wing_surface_\" is a surface (_surface_) but has no mesh"},
      {"a non-uniform scale over children",
       json::array({root({1}), {{"name", "Pod"}, {"scale", {1, 2, 1}}, {"children", {2}}},
                    {{"name", "Fin_surface_"}, {"mesh", 0}, {"rotation", {0, 0, 0.7071068, 0.7071068}}}}),
       "node \"Pod\" has child nodes and a non-uniform size (1, 2, 1)"},
      {"two children of one name",
       json::array({root({1, 2}), {{"name", "W_surface_"}, {"mesh", 0}}, {{"name", "W_surface_"}, {"mesh", 0}}}),
       "two children named \"W_surface_\""},
      {"an extra that is neither", json::array({root({1}), {{"name", "W_surface_"}, {"mesh", 0}, {"extras", {{"id", {1, 2}}}}}}),
       "extras \"id\" must be true (a label), a text or a number"},
      {"components that are no list", json::array({{{"name", "Plane"}, {"extras", {{"components", "Rigidbody"}}}}}),
       "extras \"components\" must be a list"},
      {"a component that does not exist",
       json::array({{{"name", "Plane"}, {"extras", {{"components", {{{"class", "Jet"}}}}}}}}), "Jet"},
  };
  for (const Row& row : rows) {
    GltfFile f("bad", row.nodes);
    json report;
    std::string error;
    // These are expectations, not assertions, so one failing row does not keep the rest from
    // running.
    EXPECT_FALSE(kit::AssemblyReport::inspectFile(f.path, report, error)) << row.what;
    EXPECT_NE(error.find(row.message), std::string::npos) << row.what << ": " << error;
    EXPECT_NE(error.find(f.path.string()), std::string::npos) << row.what << " names the file: " << error;
    // Each row writes to the same path, so a model kept from one row must be dropped before the
    // next is read.
    engine::ModelCache::resetStatics();
  }
  // Two top nodes, and no glTF at all.
  {
    // Both nodes are listed as scene roots here, while an aircraft needs a single top node.
    GltfFile f("two", json::array({root({}), {{"name", "Loose_surface_"}, {"mesh", 0}}}), 0.5f, {0, 1});
    json report;
    std::string error;
    EXPECT_FALSE(kit::AssemblyReport::inspectFile(f.path, report, error));
    EXPECT_NE(error.find("2 top nodes"), std::string::npos) << error;
  }
  // The content is not JSON, so GltfFile cannot write it; this file is made and removed by hand.
  // The .glb ending has it read as binary glTF.
  const fs::path garbage = fs::temp_directory_path() / ("airborne-" + std::to_string(::getpid()) + "-garbage.glb");
  std::ofstream(garbage) << "glTF but not really";
  json report;
  std::string error;
  EXPECT_FALSE(kit::AssemblyReport::inspectFile(garbage, report, error));
  EXPECT_NE(error.find("garbage.glb"), std::string::npos) << error;
  fs::remove(garbage);
}

}  // namespace

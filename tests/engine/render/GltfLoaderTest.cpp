// The glTF loader and the model cache, on small files written here: good ones come out in the
// engine's frame with their nodes, colours, UVs and textures; bad ones give one message naming
// the file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/content/ContentFolder.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelCache.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderBatch.h"
#include "engine/scene/Engine.h"
#include "tests/support/Base64.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Appends the raw bytes of each value in the byte order of the machine running the test. T has to
// be named at the call, as in put<float>, because a list such as {0, 0, 1} would otherwise be
// deduced as int and stored in the wrong format.
template <class T>
void put(std::string& buf, std::initializer_list<T> values) {
  for (T v : values) buf.append(reinterpret_cast<const char*>(&v), sizeof v);
}

using testsupport::dataUri;

// Gives each test its own folder with a models subfolder, plus helpers that write small glTF files
// into it. The model cache and the content folder are static state that outlives a test, so they
// are reset here and not left to the tests.
class GltfFiles : public ::testing::Test {
 protected:
  // The test's name is part of the path, so two tests of this fixture never share files. The
  // initialiser runs while the fixture is constructed, when the current test is already known.
  fs::path dir = fs::temp_directory_path() / ("gltf-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    // A run that died before TearDown may have left files behind; they go first so that this test
    // sees just what it writes.
    fs::remove_all(dir);
    fs::create_directories(dir / "models");
    // Sets the cache back to its starting state, so that the count of files read in the cache test
    // begins at zero.
    ModelCache::resetStatics();
  }
  void TearDown() override {
    fs::remove_all(dir);
    ModelCache::resetStatics();
    ContentFolder::resetStatics();
  }
  fs::path write(const std::string& name, const std::string& text) {
    fs::path p = dir / "models" / name;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned. Binary mode keeps the .glb cases byte for byte.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  /// One triangle in the XY plane facing +Z in glTF terms, with colours and UVs.
  static std::string triangleBuffer() {
    // The three blocks lie back to back at offsets 0, 36 and 84, 108 bytes in all. The buffer
    // views in triangleJson repeat these numbers, so a change here needs the same change there.
    std::string b;
    put<float>(b, {0, 0, 0, 1, 0, 0, 0, 1, 0});                 // positions, 36 bytes
    put<float>(b, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1});        // colours, 48 bytes
    put<float>(b, {0, 0, 1, 0, 0, 1});                          // uvs, 24 bytes
    return b;
  }
  // Builds the JSON around triangleBuffer's layout. positionCount alters the POSITION accessor
  // alone, which lets a test claim more vertices than the view holds. A non-empty materials text
  // also makes the primitive use material 0 and gets its comma here, while extra is pasted as it
  // is and must bring its own leading comma.
  static std::string triangleJson(const std::string& bufferUri, std::size_t bufferLength, int positionCount = 3,
                                  const std::string& extra = "", const std::string& materials = "") {
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"name": "Tri", "mesh": 0}],
      "meshes": [{"name": "tri", "primitives": [{"attributes": {"POSITION": 0, "COLOR_0": 1, "TEXCOORD_0": 2})" +
           std::string(materials.empty() ? "" : ", \"material\": 0") + R"(}]}],
      "buffers": [{"uri": ")" + bufferUri + R"(", "byteLength": )" + std::to_string(bufferLength) + R"(}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 48},
                      {"buffer": 0, "byteOffset": 84, "byteLength": 24}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" + std::to_string(positionCount) +
           R"(, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                    {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC4"},
                    {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC2"}])" +
           (materials.empty() ? "" : ", " + materials) + extra + "}";
  }
};

// Checks that negating x and reversing the winding go together. Mirrored, the corners are (0,0,0),
// (-1,0,0), (0,1,0); in file order their cross product points to -Z, against the normal, while in
// the order 0, 2, 1 it points to +Z.
TEST_F(GltfFiles, TriangleComesOutMirroredIntoTheEngineFrameWithColoursUvsAndClockwiseWinding) {
  std::string b = triangleBuffer();
  fs::path file = write("tri.gltf", triangleJson(dataUri(b), b.size()));
  ModelAsset m;
  std::string error;
  ASSERT_TRUE(GltfLoader::load(file, "models/tri.gltf", m, error)) << error;
  ASSERT_EQ(m.parts.size(), 1u);
  ASSERT_EQ(m.nodes.size(), 1u);
  EXPECT_EQ(m.nodes[0].name, "Tri");
  const Mesh& mesh = m.parts[0].mesh;
  ASSERT_EQ(mesh.vertices.size(), 3u);
  EXPECT_FLOAT_EQ(mesh.vertices[1].position.x, -1.0f);  // glTF's +X is the model's left
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.y, 1.0f);
  // Vertices keep the file's order, so vertex 1 carries the second colour, green, and the second
  // UV, (1, 0).
  EXPECT_EQ(mesh.vertices[1].color, (Color{0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(mesh.vertices[1].u, 1.0f);
  // No normals in the file: flat ones, facing the model's front (+Z) as the file's winding says.
  EXPECT_NEAR(mesh.vertices[0].normal.z, 1.0f, 1e-5);
  // The corners wind as the engine's own shapes do (what its culling expects).
  const Vector3& a = mesh.vertices[mesh.indices[0]].position;
  Vector3 face = Vector3::Cross(mesh.vertices[mesh.indices[1]].position - a, mesh.vertices[mesh.indices[2]].position - a);
  EXPECT_GT(Vector3::Dot(face, mesh.vertices[0].normal), 0.0f);
  // Bounds are those of the mirrored mesh: the file's largest x, 1, has become the smallest, -1.
  EXPECT_FLOAT_EQ(m.boundsMin.x, -1.0f);
  EXPECT_FLOAT_EQ(m.boundsMax.y, 1.0f);
}

TEST_F(GltfFiles, NodeTreeKeepsParentsAndComposesTransforms) {
  std::string b = triangleBuffer();
  // The edit below searches for the node text exactly as triangleJson writes it. If the two drift
  // apart, find returns npos and replace throws std::out_of_range.
  std::string json = triangleJson(dataUri(b), b.size());
  // A root moved by (1, 2, 3) with a child turned 90 degrees about +Y and doubled in size.
  json.replace(json.find(R"("nodes": [{"name": "Tri", "mesh": 0}])"), std::string(R"("nodes": [{"name": "Tri", "mesh": 0}])").size(),
               R"("nodes": [{"name": "Body", "translation": [1, 2, 3], "children": [1]},
                            {"name": "Tri", "mesh": 0, "rotation": [0, 0.70710678, 0, 0.70710678], "scale": [2, 2, 2]}])");
  fs::path file = write("tree.gltf", json);
  ModelAsset m;
  std::string error;
  ASSERT_TRUE(GltfLoader::load(file, "models/tree.gltf", m, error)) << error;
  ASSERT_EQ(m.nodes.size(), 2u);
  EXPECT_EQ(m.nodes[0].name, "Body");
  EXPECT_EQ(m.nodes[1].parent, 0);
  EXPECT_EQ(m.nodes[0].children, std::vector<int>{1});
  EXPECT_EQ(m.findNode("Tri"), 1);
  EXPECT_FLOAT_EQ(m.nodes[0].position.x, -1.0f);
  // The mesh belongs to the child, node 1, although the scene lists just the root; the loader has
  // to walk the children to reach it.
  EXPECT_EQ(m.parts[0].node, 1);
  // glTF: child point (1, 0, 0) turns to (0, 0, -1), doubles, moves by (1, 2, 3): (1, 2, 1).
  Vector3 p = m.nodes[1].world.multiplyPoint3x4(m.parts[0].mesh.vertices[1].position);
  // The glTF result (1, 2, 1) with x negated. Rotations must be mirrored along with vertices and
  // translations: turning the mirrored vertex (-1, 0, 0) by the file's own rotation would give (0,
  // 0, 1), and after doubling and moving z would be 5 instead of 1.
  EXPECT_NEAR(p.x, -1.0f, 1e-5);
  EXPECT_NEAR(p.y, 2.0f, 1e-5);
  EXPECT_NEAR(p.z, 1.0f, 1e-5);
}

TEST_F(GltfFiles, TexturedQuadReadsItsImageAndMaterial) {
  // Two rows of two RGBA pixels: red and green on top, then blue and a white one with alpha 128.
  unsigned char px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  std::string error;
  // The image is written next to the model because a relative URI in a glTF file is resolved from
  // that file's folder.
  ASSERT_TRUE(writePng((dir / "models" / "checker.png").string(), 2, 2, px, error)) << error;
  std::string b = triangleBuffer();
  std::string materials = R"("materials": [{"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.5, 1],
      "baseColorTexture": {"index": 0}}, "alphaMode": "BLEND", "doubleSided": true, "extensions": {"KHR_materials_unlit": {}}}],
      "textures": [{"source": 0}], "images": [{"uri": "checker.png"}])";
  fs::path file = write("quad.gltf", triangleJson(dataUri(b), b.size(), 3, "", materials));
  ModelAsset m;
  ASSERT_TRUE(GltfLoader::load(file, "models/quad.gltf", m, error)) << error;
  ASSERT_EQ(m.images.size(), 1u);
  EXPECT_EQ(m.images[0].width, 2);
  // Byte 4 * 1 + 1 = 5 is the green of pixel 1. A flipped image would have the white pixel there,
  // whose green is also 255, so the alpha check on pixel 3 below is what settles the row order.
  EXPECT_EQ(m.images[0].rgba[4 * 1 + 1], 255);  // top row, second pixel green
  EXPECT_EQ(m.images[0].rgba[4 * 3 + 3], 128);
  ASSERT_EQ(m.materials.size(), 1u);
  const ModelMaterial& mat = m.materials[0];
  EXPECT_EQ(mat.name, "Paint");
  // The material names texture 0 and that texture names image 0; the loaded material holds an
  // index into m.images.
  EXPECT_EQ(mat.image, 0);
  EXPECT_FLOAT_EQ(mat.baseColor.g, 0.5f);
  EXPECT_EQ(mat.alpha, ModelMaterial::Alpha::Blend);
  EXPECT_TRUE(mat.doubleSided);
  EXPECT_TRUE(mat.unlit);
  EXPECT_EQ(m.parts[0].material, 0);
  EXPECT_TRUE(m.warnings.empty());
}

// A lost image must not cost the player the model: load still returns true, and the problem goes
// into m.warnings instead of error.
TEST_F(GltfFiles, MissingTextureIsAWarningNamingTheFileAndTheModelStillLoads) {
  std::string b = triangleBuffer();
  std::string materials = R"("materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
      "textures": [{"source": 0}], "images": [{"uri": "nothere.png"}])";
  fs::path file = write("lost.gltf", triangleJson(dataUri(b), b.size(), 3, "", materials));
  ModelAsset m;
  std::string error;
  ASSERT_TRUE(GltfLoader::load(file, "models/lost.gltf", m, error)) << error;
  ASSERT_EQ(m.warnings.size(), 1u);
  EXPECT_NE(m.warnings[0].find("models/lost.gltf"), std::string::npos) << m.warnings[0];
  EXPECT_NE(m.warnings[0].find("nothere.png"), std::string::npos) << m.warnings[0];
  // -1 stands for a material without an image, so code that indexes m.images must test for it
  // first.
  EXPECT_EQ(m.materials[0].image, -1);
  EXPECT_EQ(m.parts.size(), 1u);
}

TEST_F(GltfFiles, BadFilesGiveOneMessageNamingTheFile) {
  std::string b = triangleBuffer();
  struct Case {
    const char* name;
    std::string text;
    // Text the message must contain. The word "bad" is a marker for cases where just the file name
    // at the start is checked.
    const char* says;
  };
  std::string glbBadChunk;
  // Five 4-byte words and the 20 spaces added next make exactly the 40 bytes given as the file's
  // length, so the chunk's length is the one thing wrong.
  put<std::uint32_t>(glbBadChunk, {0x46546C67u, 2u, 40u, 9999u, 0x4E4F534Au});  // a JSON chunk far longer than the file
  glbBadChunk += std::string(20, ' ');
  // 300 positions of 12 bytes need 3600 bytes, a hundred times what the view offers.
  std::string lying = triangleJson(dataUri(b), b.size(), 300);  // 300 positions in a 36-byte view
  std::string lyingView = triangleJson(dataUri(b), b.size());
  // 34 is the length of the searched text, so the replacement swaps it whole. The view now runs
  // from 84 to 2484 in a buffer of 108 bytes.
  lyingView.replace(lyingView.find(R"("byteOffset": 84, "byteLength": 24)"), 34, R"("byteOffset": 84, "byteLength": 2400)");
  std::string outside = triangleJson("../secret.bin", b.size());
  std::string badIndex = triangleJson(dataUri(b), b.size());
  const Case cases[] = {
      {"bad.glb", glbBadChunk, "bad.glb"},
      {"lies.gltf", lying, "reads past the end"},
      {"view.gltf", lyingView, "bad"},
      {"outside.gltf", outside, "outside.gltf"},
      {"junk.gltf", "{ this is not json", "junk.gltf"},
      {"empty.glb", "glTF", "empty.glb"},
  };
  for (const Case& c : cases) {
    fs::path file = write(c.name, c.text);
    // Model and error are fresh in each round, so a message or part left by an earlier case cannot
    // satisfy the checks.
    ModelAsset m;
    std::string error;
    EXPECT_FALSE(GltfLoader::load(file, std::string("models/") + c.name, m, error)) << c.name;
    // rfind with position 0 can match just at the start, so this tests that the message begins
    // with the name passed as second argument and not with the path on disk.
    EXPECT_EQ(error.rfind(std::string("models/") + c.name + ": ", 0), 0u) << error;
    if (std::strcmp(c.says, "bad") != 0) {
      EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
    // A failed load leaves no parts behind, so a caller never draws half a model.
    EXPECT_TRUE(m.parts.empty()) << c.name;
  }
  ModelAsset m;
  std::string error;
  EXPECT_FALSE(GltfLoader::load(dir / "models" / "absent.glb", "models/absent.glb", m, error));
  EXPECT_EQ(error, "models/absent.glb: no such model file");
}

TEST_F(GltfFiles, CacheReadsEachModelOnceAndRefusesNamesOutsideTheContentFolder) {
  std::string b = triangleBuffer();
  write("tri.gltf", triangleJson(dataUri(b), b.size()));
  std::ofstream(dir / "build.json") << "{\"scenes\": []}";
  ContentFolder::setCurrent(dir);
  // The cache takes a bare name, without folder or extension, and finds models/tri.gltf under the
  // current content folder.
  std::shared_ptr<const ModelAsset> first = ModelCache::find("tri");
  ASSERT_TRUE(first);
  // Comparing shared pointers compares addresses: the second call must return the same object, not
  // an equal copy.
  EXPECT_EQ(ModelCache::find("tri"), first);
  EXPECT_EQ(ModelCache::filesRead(), 1);
  std::shared_ptr<const ModelAsset> none;
  std::string error;
  // The name is refused for its form, with a message different from that for a model that is not
  // there.
  EXPECT_FALSE(ModelCache::load("../tri", none, error));
  EXPECT_NE(error.find("not a model name"), std::string::npos) << error;
  EXPECT_FALSE(ModelCache::load("nope", none, error));
  EXPECT_EQ(error, "models/nope: no such model (.glb or .gltf)");

  // A hundred renderers of one model share one mesh: the renderer uploads each key once.
  Engine e;
  for (int i = 0; i < 100; ++i) {
    auto* r = e.scene().createNode("tree" + std::to_string(i))->addComponent<MeshRenderer>();
    r->mesh = MeshRenderer::TMesh::Model;
    r->model.name = "tri";
    r->transform().setPosition({static_cast<float>(i), 0, 0});
  }
  RenderBatch batch;
  std::vector<DrawItem> items;
  batch.collect(e.scene(), items);
  ASSERT_EQ(items.size(), 100u);
  for (const DrawItem& d : items) EXPECT_EQ(d.key, items[0].key);
  // The key holds the asset's address, so two keys match when they point to the same loaded model.
  // Here first keeps that asset alive while the items are in use.
  EXPECT_EQ(items[0].key.model, first.get());
  // Items come in the order the nodes were made, so item 99 is the renderer placed at x = 99: the
  // mesh is shared but each pose is its own.
  EXPECT_NEAR(items[99].model.multiplyPoint3x4({0, 0, 0}).x, 99.0f, 1e-4);
  EXPECT_EQ(ModelCache::filesRead(), 1);
}

}  // namespace

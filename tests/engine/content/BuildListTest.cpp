// content/build.json itself, the content folder's choice, and the game's own scenes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/content/BuildList.h"
#include "engine/content/ContentFolder.h"
#include "engine/content/LayerNames.h"
#include "tests/engine/content/ContentTestSupport.h"

namespace {
using BuildLists = content_test::ScratchContent;

// Each row overwrites the same build.json and compares the whole message: the file, the place as a
// JSON Pointer, then the reason. A change of wording in the loader has to be made here too.
TEST_F(BuildLists, BadListsAreRefusedWithTheirPlace) {
  struct Row {
    const char* text;
    const char* message;
  };
  // A slash inside a key is written ~1, as JSON Pointer requires, so "Sky/Low" shows as
  // /layers/Sky~1Low and not as two steps. An empty key leaves the path ending in a slash.
  const Row rows[] = {
      {"[]", "build.json: (top): expected an object {\"scenes\": [...]}"},
      {R"({"levels": []})", "build.json: /levels: unknown field \"levels\""},
      {R"({"scenes": "Main"})", "build.json: /scenes: expected the array of scene names"},
      {R"({"scenes": ["Main", "../../etc/passwd"]})",
       "build.json: /scenes/1: a scene name is a plain name (letters, digits, \" _-.\")"},
      {R"({"scenes": ["Main", "Main"]})", "build.json: /scenes/1: scene \"Main\" is listed twice"},
      {R"({"scenes": [], "layers": {"Sky": 40}})", "build.json: /layers/Sky: a layer is a whole number from 0 to 31"},
      {R"({"scenes": [], "layers": {"Water": 9}})", "build.json: /layers/Water: the name is already used by another layer"},
      {R"({"scenes": [], "layers": {"Sky": 2}})", "build.json: /layers/Sky: layer 2 is already named \"Ignore Raycast\""},
      {R"({"scenes": [], "layers": {"Sky": 12, "Clouds": 12}})",  // keys come sorted
       "build.json: /layers/Sky: layer 12 is already named \"Clouds\""},
      {R"({"scenes": [], "layers": {"": 12}})", "build.json: /layers/: a layer name cannot be empty"},
      {R"({"scenes": [], "layers": {"Sky/Low": 40}})", "build.json: /layers/Sky~1Low: a layer is a whole number from 0 to 31"},
      {R"({"scenes": [],})",
       "build.json: line 1, column 15: not valid JSON (syntax error while parsing object key - unexpected '}'; expected "
       "string literal)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    write("build.json", r.text);
    engine::BuildList list;
    std::string error;
    EXPECT_FALSE(list.load(root, error));
    EXPECT_EQ(error, r.message);
  }
  // Layer names are static, so they are reset before other tests run in this process.
  engine::LayerNames::resetStatics();
}

TEST_F(BuildLists, TheContentFolderIsTheGivenOneOrSaysWhereItLooked) {
  std::string error;
  // The scenes folder exists, but a folder counts as content only if it holds build.json.
  EXPECT_FALSE(engine::ContentFolder::select((root / "scenes").string(), error));
  EXPECT_NE(error.find("has no build.json"), std::string::npos) << error;
  write("build.json", R"({"scenes": []})");
  EXPECT_TRUE(engine::ContentFolder::select(root.string(), error)) << error;
  // The chosen path is kept in canonical form, so the expected one needs the same treatment where
  // the temporary folder is reached through a symbolic link.
  EXPECT_EQ(engine::ContentFolder::current(), std::filesystem::weakly_canonical(root));
  // TearDown deletes this folder, so it must not stay selected.
  engine::ContentFolder::resetStatics();
}

// Every scene the game ships is read, checked and built without an error.
TEST(ShippedContent, EveryListedSceneBuilds) {
  std::filesystem::path root = std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content";
  engine::BuildList list;
  std::string error;
  ASSERT_TRUE(list.load(root, error)) << error;
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(list.scenes.empty());
  for (const std::string& name : list.scenes) {
    SCOPED_TRACE(name);
    auto prepared = engine::SceneFiles::read(list.sceneFile(name), engine::SceneFiles::Kind::Scene, root);
    // A failed check here does not end the loop, so one run reports every scene that fails.
    EXPECT_TRUE(prepared->ok()) << prepared->error;
    engine::Scene scene(name);
    scene.beginBuild();
    EXPECT_TRUE(engine::SceneFiles::build(scene, *prepared, nullptr, nullptr, error)) << error;
    scene.endBuild();
  }
  engine::LayerNames::resetStatics();
}

}  // namespace

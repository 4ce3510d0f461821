// Bad scene files: one message naming the file, the place and the reason; nothing built.
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/engine/content/ContentTestComponents.h"
#include "tests/engine/content/ContentTestSupport.h"

namespace {

// One row of the table: a label shown when the row fails, the complete text of a scene file, and
// the message it must give. The class Kinds used in the texts is the registered test component, so
// its field names and types decide many of these messages.
struct BadFile {
  const char* what;
  const char* text;
  const char* message;  // the whole message after "test.json: "
};

// Each row is one kind of fault; the rest of its file is good.
const BadFile kBadFiles[] = {
    {"not JSON", "{\"nodes\": [\n  {\"name\": \"A\",, }]}",
     "line 2, column 16: not valid JSON (syntax error while parsing object key - unexpected ','; expected string literal)"},
    {"field written twice",
     R"({"nodes": [{"name": "A"}, {"name": "B", "components": [{"class": "Kinds", "speed": 1, "speed": 2}]}]})",
     "/nodes/1/components/0/speed: field \"speed\" is written twice"},
    {"not an object", "[1, 2]", "(top): expected a scene file (an object), found an array"},
    {"no nodes", "{}", "(top): a scene file needs \"nodes\": [ ... ]"},
    {"unknown top field", R"({"nodes": [], "camera": 1})", "/camera: unknown field \"camera\" of a scene file"},
    {"node without a name", R"({"nodes": [{"tag": "x"}]})", "/nodes/0: a node needs a \"name\""},
    {"slash in a name", R"({"nodes": [{"name": "a/b"}]})",
     "/nodes/0/name: a node name cannot hold \"/\" (it separates path steps)"},
    {"unknown node field", R"({"nodes": [{"name": "A", "colour": 1}]})", "/nodes/0/colour: unknown field \"colour\" of a node"},
    {"unknown class", R"({"nodes": [{"name": "A", "components": [{"class": "Kind"}]}]})",
     "/nodes/0/components/0/class: unknown component class \"Kind\""},
    {"component without class", R"({"nodes": [{"name": "A", "components": [{"speed": 1}]}]})",
     "/nodes/0/components/0: a component needs a \"class\""},
    {"unknown field", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "sped": 1}]}]})",
     "/nodes/0/components/0/sped: unknown field \"sped\" of class Kinds"},
    {"text for a number", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "speed": "fast"}]}]})",
     "/nodes/0/components/0/speed: field speed is a number, found a text"},
    {"fraction for a whole number", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "count": 1.5}]}]})",
     "/nodes/0/components/0/count: field count is a whole number, found 1.5"},
    {"whole number too large", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "count": 2147483648}]}]})",
     "/nodes/0/components/0/count: the number 2147483648 does not fit in 32 bits"},
    {"number beyond a double", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "offset": [1, 1e400, 2]}]}]})",
     "/nodes/0/components/0/offset/1: the number 1e400 is too large"},
    {"number beyond a float", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "speed": -1e39}]}]})",
     "/nodes/0/components/0/speed: the number -1e+39 is too large"},
    {"number for true/false", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "armed": 1}]}]})",
     "/nodes/0/components/0/armed: field armed is true/false, found a number"},
    {"short vector", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "offset": [1, 2]}]}]})",
     "/nodes/0/components/0/offset: field offset is a vector [x, y, z], found an array of 2"},
    {"bad element of a vector", R"({"nodes": [{"name": "A", "transform": {"scale": [1, "2", 1]}}]})",
     "/nodes/0/transform/scale/1: expected a number, found a text"},
    {"bad colour", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "tint": "#12345"}]}]})",
     "/nodes/0/components/0/tint: field tint is a colour \"#rrggbb\" or \"#rrggbbaa\", found \"#12345\""},
    {"unknown enumeration value", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "mode": "Loop"}]}]})",
     "/nodes/0/components/0/mode: field mode has no value \"Loop\" (one of Idle, Cruise, Dive)"},
    {"bad array element", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "modes": ["Idle", 2]}]}]})",
     "/nodes/0/components/0/modes/1: field modes is one of Idle, Cruise, Dive, found a number"},
    {"dangling node path", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "buddy": "/A/Nose"}]}]})",
     "/nodes/0/components/0/buddy: no node at the path \"/A/Nose\" (nothing named \"Nose\" there)"},
    {"path out of the file", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "buddy": "../../B"}]}]})",
     "/nodes/0/components/0/buddy: the path \"../../B\" leads out of its file"},
    {"component missing at a path",
     R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "targets": [{"path": "/A"}]}]}]})",
     "/nodes/0/components/0/targets/0: the node at \"/A\" has no Target component"},
    {"component of another class",
     R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "target": {"path": "/A", "class": "Kinds"}}]}]})",
     "/nodes/0/components/0/target/class: class Kinds is not a Target"},
    {"unsafe asset name", R"({"nodes": [{"name": "A", "components": [{"class": "Kinds", "clip": "../secret"}]}]})",
     "/nodes/0/components/0/clip: asset name \"../secret\" is not plain names joined by \"/\" (letters, digits, \" _-.\", "
     "none starting with \".\")"},
    {"unknown layer", R"({"nodes": [{"name": "A", "layer": "Clouds"}]})", "/nodes/0/layer: unknown layer name \"Clouds\""},
    {"layer out of range", R"({"nodes": [{"name": "A", "layer": 32}]})", "/nodes/0/layer: a layer is 0 to 31, not 32"},
    {"visual with a class", R"({"nodes": [{"name": "A", "visual": {"class": "Kinds"}}]})",
     "/nodes/0/visual/class: a visual is always a MeshRenderer; it takes no \"class\""},
    {"prefab without a content folder", R"({"nodes": [{"prefab": "prefabs/Ring"}]})",
     "/nodes/0/prefab: prefabs are found in the content folder, and none is known here"},
};

// buildText reads the text with no content folder, which is what the last row relies on, and
// builds even after a failed read, so the error comes back through build. Two rows show the number
// limits: 1e400 does not fit a double and is quoted as written, while -1e39 fits a double but not
// a float and is quoted as -1e+39.
TEST(SceneErrors, EachKindOfFaultGivesOneMessageAndBuildsNothing) {
  for (const BadFile& row : kBadFiles) {
    SCOPED_TRACE(row.what);
    engine::Scene scene("Bad");
    EXPECT_EQ(content_test::buildText(scene, row.text), std::string("test.json: ") + row.message);
    // The row with a field written twice has a good node A ahead of the bad one, and even A must
    // not appear: a file is refused as a whole.
    EXPECT_TRUE(scene.roots().empty());
    // The static lastError must hold the same text that build handed back.
    EXPECT_EQ(engine::SceneFiles::lastError(), std::string("test.json: ") + row.message);
  }
}

// Builds a single chain of nodes, each the only child of the one above, and checks which node is
// named when the chain is too deep.
TEST(SceneErrors, TreesDeeperThanAnySceneAreRefusedNotRecursedInto) {
  struct Row {
    int depth;
    // The node at /nodes/0 takes no step, so 200 steps lead to the 201st node, the first one past
    // the limit of 200.
    int pointerSteps;  // "/children/0" steps in the message
    const char* reason;
  };
  // The text itself is refused beyond 512 levels of JSON; a shallower text, by its node tree.
  const Row rows[] = {{5000, 255, "nested more than 512 deep"}, {250, 200, "nodes nested more than 200 deep"}};
  // The top object and the nodes array take two JSON levels, and every node adds two more, its
  // object and its children array. After 255 nodes that is 2 + 2 x 255 = 512, so the object 255
  // steps down is the first beyond 512. A depth of 250 needs only 502 levels, so it passes that
  // limit and meets the node limit instead.
  for (const Row& r : rows) {
    std::string text = R"({"nodes": [)", ptr = "/nodes/0";
    for (int i = 0; i < r.depth; ++i) text += R"({"name": "n", "children": [)";
    // Closes the children array and the object of each node; the line after closes the nodes array
    // and the top object.
    for (int i = 0; i < r.depth; ++i) text += "]}";
    text += "]}";
    for (int i = 0; i < r.pointerSteps; ++i) ptr += "/children/0";
    engine::Scene scene("Deep");
    EXPECT_EQ(content_test::buildText(scene, text), "test.json: " + ptr + ": " + r.reason);
  }
}

using PrefabErrors = content_test::ScratchContent;

// The prefab files are written once and shared by all rows, while the scene that places them is
// rewritten for each row. These faults are found by reading alone, so nothing is built here.
TEST_F(PrefabErrors, FaultsOfPlacedFilesNameTheFileAndWhereItWasPlaced) {
  // Loop and Loop2 place each other, one name written without .json and one with it. Both forms
  // lead to the same file, and the message shows the full file name for each.
  write("prefabs/Loop.json", R"({"root": {"name": "L", "children": [{"prefab": "prefabs/Loop2"}]}})");
  write("prefabs/Loop2.json", R"({"root": {"name": "L2", "children": [{"prefab": "prefabs/Loop.json"}]}})");
  write("prefabs/Broken.json", R"({"root": {"name": "B", "components": [{"class": "Kinds", "speed": true}]}})");
  // A path starting with "/" begins at the root of the file it is written in. Placed under a scene
  // node named Scene, this prefab still cannot reach it.
  write("prefabs/Escape.json", R"({"root": {"name": "E", "components": [{"class": "Kinds", "buddy": "/Scene"}]}})");
  write("prefabs/NotANode.json", R"({"root": {"prefab": "prefabs/Broken"}})");
  struct Row {
    const char* what;
    const char* scene;
    const char* message;
  };
  // A message starts with the file that holds the fault, then lists the placements from the
  // innermost outwards. For the loop, S places Loop, Loop places Loop2, and the fault is in Loop2,
  // where Loop would be entered again. In the last row Broken.json has a fault of its own, yet the
  // bad override in the scene is the one reported.
  const Row rows[] = {
      {"missing prefab", R"({"nodes": [{"prefab": "prefabs/Nope"}]})",
       "scenes/S.json: /nodes/0/prefab: no prefab file \"prefabs/Nope.json\""},
      {"path leaving the content folder", R"({"nodes": [{"prefab": "../outside"}]})",
       "scenes/S.json: /nodes/0/prefab: \"../outside\" is not a file name inside the content folder (plain names "
       "joined by \"/\", none starting with \".\")"},
      {"absolute path", R"({"nodes": [{"prefab": "/etc/passwd"}]})",
       "scenes/S.json: /nodes/0/prefab: \"/etc/passwd\" is not a file name inside the content folder (plain names "
       "joined by \"/\", none starting with \".\")"},
      {"prefab including itself", R"({"nodes": [{"name": "X", "children": [{"prefab": "prefabs/Loop"}]}]})",
       "prefabs/Loop2.json: /root/children/0/prefab: a prefab that includes itself: scenes/S.json -> "
       "prefabs/Loop.json -> prefabs/Loop2.json -> prefabs/Loop.json (in the prefab placed at prefabs/Loop.json: "
       "/root/children/0) (in the prefab placed at scenes/S.json: /nodes/0/children/0)"},
      {"fault inside a prefab", R"({"nodes": [{"prefab": "prefabs/Broken", "name": "B1"}]})",
       "prefabs/Broken.json: /root/components/0/speed: field speed is a number, found true/false (in the prefab "
       "placed at scenes/S.json: /nodes/0)"},
      {"prefab path naming the scene", R"({"nodes": [{"name": "Scene", "children": [{"prefab": "prefabs/Escape"}]}]})",
       "prefabs/Escape.json: /root/components/0/buddy: no node at the path \"/Scene\" (nothing named \"Scene\" there) "
       "(in the prefab placed at scenes/S.json: /nodes/0/children/0)"},
      {"prefab root that is a placement", R"({"nodes": [{"prefab": "prefabs/NotANode"}]})",
       "prefabs/NotANode.json: /root: the root of a prefab file must be a node, not a prefab entry (in the prefab "
       "placed at scenes/S.json: /nodes/0)"},
      {"bad override", R"({"nodes": [{"prefab": "prefabs/Broken", "transform": {"position": 1}}]})",
       "scenes/S.json: /nodes/0/transform/position: expected a vector [x, y, z], found a number"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Opening the file for writing drops the previous row's text, and the stream closes within
    // write, so the read below sees the whole new scene.
    write("scenes/S.json", r.scene);
    // The content folder is passed along as root, which is why messages say scenes/S.json and not
    // the full temporary path.
    auto prepared = readScene("scenes/S.json");
    EXPECT_EQ(prepared->error, r.message);
    // A failed read must not hand over the nodes it had already understood.
    EXPECT_TRUE(prepared->nodes.empty());
  }
  // A file that does not exist still gives a result object to look at, with the reason in its
  // error, not a null pointer.
  auto missing = readScene("scenes/Absent.json");
  EXPECT_EQ(missing->error, "scenes/Absent.json: no such file");
}

}  // namespace

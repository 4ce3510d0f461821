// A scene with every kind of field read, saved and read again is the same scene.
#include <gtest/gtest.h>

#include <limits>

#include "engine/content/SceneFiles.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "tests/engine/content/ContentTestComponents.h"
#include "tests/engine/content/ContentTestSupport.h"

namespace {
using content_test::Kinds;
using content_test::Target;
using engine::Node;
using engine::Scene;

// Reads one scene text that covers many kinds of field, checks the values in memory, then saves
// the scene, reads the saved text into a second scene and compares the two. The comparison
// recurses over the nodes and passes each pair of components to a walk over their class tables. A
// second save must then give the same JSON as the first. The last test covers references and
// numbers that saving has to refuse.
const char* kEveryKind = R"({
  "nodes": [
    {"name": "World", "tag": "Ground", "layer": "Water", "active": true,
     "transform": {"position": [1, 2, 3], "rotation": [10, 20, 30], "scale": [2, 2, 2]},
     "visual": {"mesh": "Terrain", "size": [100, 5, 100], "terrainResolution": 2,
                "terrainHeights": [0, 0.5, 1, 0.25], "color": "#336699"},
     "children": [
       {"name": "Pad", "components": [{"class": "Target", "id": 7}]},
       {"name": "Pad", "components": [{"class": "Target", "id": 8}]},
       {"name": "Hangar", "active": false, "layer": 9,
        "components": [{"class": "SpecialTarget", "id": 9, "extra": 2.5, "enabled": false}]}
     ]},
    {"name": "Plane", "tag": "Plane",
     "components": [
       {"class": "Kinds", "speed": 0.1, "count": -2147483648, "armed": true, "label": "a \"quoted\" text",
        "offset": [0.5, -1e-7, 3e38], "tint": [0.25, 0.5, 0.75, 0.125], "mode": "Dive",
        "buddy": "/World/Pad", "target": {"path": "/World/Hangar", "class": "SpecialTarget"}, "clip": "engine_loop",
        "weights": [1, 2.5, -3], "steps": [4, 5], "words": ["x", ""], "points": [[1, 2, 3], [4, 5, 6]],
        "colours": [[1, 0, 0], "#00ff0080"], "modes": ["Cruise", "Idle"],
        "nodes": ["../World", ".", "Gear/Wheel", null], "targets": [{"path": "/World/Pad"}, null],
        "textures": ["sky", null]},
       {"class": "MeshRenderer", "mesh": "Capsule", "radius": 0.3, "height": 2, "segments": 12}
     ],
     "children": [{"name": "Gear", "children": [{"name": "Wheel", "transform": {"rotation": [0, 0, 90]}}]}]}
  ]
})";

// A null reference gets a text of its own, so two nulls compare equal and a null against a set one
// fails with a readable message.
std::string pathOf(const Node* n) { return n ? n->path() : "(null)"; }

/// Field by field through the class tables; references compare by the path of their target.
void expectSameComponent(const engine::Component& a, const engine::Component& b) {
  // The walk below applies the tables of a to both objects, which is valid only if both are of the
  // same class. ASSERT leaves this function on a mismatch, before a field of b is read.
  ASSERT_EQ(&a.classInfo(), &b.classInfo());
  EXPECT_EQ(a.enabled(), b.enabled());
  // Starts at the component's own class and climbs to its bases, so inherited fields are compared
  // as well.
  for (const engine::ClassInfo* ci = &a.classInfo(); ci; ci = ci->base)
    for (const engine::FieldInfo& f : ci->fields) {
      SCOPED_TRACE(ci->name + "." + f.name);
      // For an array the kind of its elements decides, so a list of references is treated as
      // references and not compared as plain values.
      const engine::ValueInfo& v = f.kind() == engine::FieldKind::Array ? *f.element : f.value;
      bool isRef = v.kind == engine::FieldKind::NodeRef || v.kind == engine::FieldKind::ComponentRef;
      // Plain values, whole arrays of them included, can be compared directly. References cannot,
      // because each scene has its own nodes and the pointers differ even when everything is
      // right.
      if (!isRef) {
        EXPECT_TRUE(f.value.equal(f.addressOf(a), f.addressOf(b)));
        continue;
      }
      auto target = [&](const engine::Component& c, const void* addr) -> std::string {
        if (v.kind == engine::FieldKind::NodeRef) return pathOf(static_cast<const engine::Ref<Node>*>(addr)->get());
        // A component is named by the path of its node and its class, such as
        // "/World/Hangar#SpecialTarget", so a reference that landed on another class on the same
        // node is noticed.
        const engine::Component* t = v.componentGet(addr);
        return t ? t->node().path() + "#" + t->classInfo().name : "(null)";
      };
      if (f.kind() == engine::FieldKind::Array) {
        // The array accessors are called with pointers that are not const; they are used here for
        // reading alone.
        void* pa = const_cast<void*>(f.addressOf(a));
        void* pb = const_cast<void*>(f.addressOf(b));
        // The sizes must agree first, since the loop runs to the size of a and indexes b with the
        // same number.
        ASSERT_EQ(f.arraySize(pa), f.arraySize(pb));
        for (std::size_t i = 0; i < f.arraySize(pa); ++i)
          EXPECT_EQ(target(a, f.arrayElement(pa, i)), target(b, f.arrayElement(pb, i))) << "element " << i;
      } else {
        EXPECT_EQ(target(a, f.addressOf(a)), target(b, f.addressOf(b)));
      }
    }
}

// Compares the node's own values, then its components, then its children, pair by pair in their
// order. The traces of the recursion nest, so a failure deep down lists the path of each node
// above it.
void expectSameNode(const Node& a, const Node& b) {
  SCOPED_TRACE(a.path());
  EXPECT_EQ(a.name(), b.name());
  EXPECT_EQ(a.tag(), b.tag());
  EXPECT_EQ(a.layer(), b.layer());
  EXPECT_EQ(a.activeSelf(), b.activeSelf());
  EXPECT_EQ(a.transform().localPosition(), b.transform().localPosition());
  EXPECT_EQ(a.transform().localScale(), b.transform().localScale());
  // Rotations go through Euler degrees in the file.
  EXPECT_LT(engine::Quaternion::Angle(a.transform().localRotation(), b.transform().localRotation()), 1e-3f);
  // The loop indexes b by the size of a, so unequal counts must stop here. The assertion leaves
  // this call alone; the callers go on with the next node.
  ASSERT_EQ(a.components().size(), b.components().size());
  for (std::size_t i = 0; i < a.components().size(); ++i) expectSameComponent(*a.components()[i], *b.components()[i]);
  ASSERT_EQ(a.childCount(), b.childCount());
  for (std::size_t i = 0; i < a.childCount(); ++i) expectSameNode(*a.child(i), *b.child(i));
}

TEST(SceneRoundTrip, EveryFieldKindReadsAsWritten) {
  Scene scene("RoundTrip");
  // buildText answers with the error text, so an empty string means that the scene was built.
  ASSERT_EQ(content_test::buildText(scene, kEveryKind), "");
  Node* plane = scene.findByPath("/Plane");
  ASSERT_NE(plane, nullptr);
  auto* k = plane->getComponent<Kinds>();
  ASSERT_NE(k, nullptr);
  // An exact comparison on purpose: 0.1 in the file has to become the very float that 0.1f is.
  EXPECT_EQ(k->speed, 0.1f);
  // The smallest int is written as a difference because 2147483648 does not fit an int before the
  // minus sign is applied.
  EXPECT_EQ(k->count, -2147483647 - 1);
  EXPECT_TRUE(k->armed);
  EXPECT_EQ(k->label, "a \"quoted\" text");
  EXPECT_EQ(k->offset, engine::Vector3(0.5f, -1e-7f, 3e38f));
  EXPECT_EQ(k->tint, engine::Color(0.25f, 0.5f, 0.75f, 0.125f));
  EXPECT_EQ(k->mode, Kinds::TMode::Dive);
  EXPECT_EQ(k->buddy.get(), scene.findByPath("/World")->child(0));  // the first "Pad"
  ASSERT_NE(k->target.get(), nullptr);
  // Id 9 belongs to the Hangar, so the reference was resolved although that node is inactive and
  // its component disabled.
  EXPECT_EQ(k->target->id, 9);
  EXPECT_EQ(k->clip.name, "engine_loop");
  EXPECT_EQ(k->weights, (std::vector<float>{1.0f, 2.5f, -3.0f}));
  EXPECT_EQ(k->steps, (std::vector<int>{4, 5}));
  EXPECT_EQ(k->words, (std::vector<std::string>{"x", ""}));
  ASSERT_EQ(k->colours.size(), 2u);
  // Three numbers give an opaque colour: the missing alpha becomes 1.
  EXPECT_EQ(k->colours[0], engine::Color(1, 0, 0, 1));
  // The last pair of digits in "#00ff0080" is the alpha: hexadecimal 80 is 128, and 128 / 255 is
  // about 0.502.
  EXPECT_NEAR(k->colours[1].a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(k->modes, (std::vector<Kinds::TMode>{Kinds::TMode::Cruise, Kinds::TMode::Idle}));
  ASSERT_EQ(k->nodes.size(), 4u);
  // Relative paths start at the component's node: "../World" climbs from Plane to the top level
  // and goes down into World, while "." is Plane itself.
  EXPECT_EQ(pathOf(k->nodes[0].get()), "/World");
  EXPECT_EQ(k->nodes[1].get(), plane);
  EXPECT_EQ(pathOf(k->nodes[2].get()), "/Plane/Gear/Wheel");
  EXPECT_EQ(k->nodes[3].get(), nullptr);
  ASSERT_EQ(k->targets.size(), 2u);
  EXPECT_EQ(k->targets[0]->id, 7);
  EXPECT_EQ(k->targets[1].get(), nullptr);
  EXPECT_EQ(k->textures[0].name, "sky");
  EXPECT_TRUE(k->textures[1].empty());
  // These two were noted when the component woke, so they show that plain fields and references
  // were both set before that.
  EXPECT_EQ(k->speedAtAwake, 0.1f);
  EXPECT_TRUE(k->buddyAtAwake);

  Node* world = scene.findByPath("/World");
  // The file gives the layer by name, "Water"; Hangar gives its own as the number 9.
  EXPECT_EQ(world->layer(), 4);
  EXPECT_EQ(world->tag(), "Ground");
  // The "visual" block of the file has become a MeshRenderer component on the node.
  auto* terrain = world->getComponent<engine::MeshRenderer>();
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->mesh, engine::MeshRenderer::TMesh::Terrain);
  EXPECT_EQ(terrain->terrainHeights.size(), 4u);
  Node* hangar = scene.findByPath("/World/Hangar");
  EXPECT_FALSE(hangar->activeSelf());
  EXPECT_FALSE(hangar->getComponent<Target>()->enabled());

  nlohmann::json saved;
  std::string error;
  ASSERT_TRUE(engine::SceneFiles::save(scene, saved, error)) << error;
  Scene again("RoundTrip");
  // Going through dumped text, and not handing the json object over, puts the printing of numbers
  // such as 0.1 and 3e38 to the test too.
  ASSERT_EQ(content_test::buildText(again, saved.dump()), "") << saved.dump(2);
  ASSERT_EQ(scene.roots().size(), again.roots().size());
  for (std::size_t i = 0; i < scene.roots().size(); ++i) expectSameNode(*scene.roots()[i], *again.roots()[i]);
  nlohmann::json savedAgain;
  ASSERT_TRUE(engine::SceneFiles::save(again, savedAgain, error)) << error;
  // A second save that equals the first shows that saving and reading have settled, including the
  // rotations, which the comparison above allows a small difference.
  EXPECT_EQ(saved, savedAgain);
  // Defaults stay out of the file; the leading MeshRenderer is the visual again.
  EXPECT_FALSE(saved["nodes"][1]["components"][0].contains("mesh"));
  EXPECT_TRUE(saved["nodes"][0].contains("visual"));
  // Plane's MeshRenderer stands second, after Kinds, so it stays an ordinary component entry,
  // unlike the one on World.
  EXPECT_EQ(saved["nodes"][1]["components"][1]["class"], "MeshRenderer");
}

TEST(SceneRoundTrip, ReferencesAPathCannotNameAreRefusedWhenSaving) {
  Scene scene("Refs");
  ASSERT_EQ(content_test::buildText(scene, R"({"nodes": [
    {"name": "A", "children": [{"name": "Twin"}, {"name": "Twin"}]},
    {"name": "B", "components": [{"class": "Kinds"}]}]})"),
            "");
  auto* k = scene.findByPath("/B")->getComponent<Kinds>();
  // The path "/A/Twin" leads to the first Twin. Written to a file, this reference would come back
  // pointing at the wrong node, so saving has to fail.
  k->buddy = scene.findByPath("/A")->child(1);  // the second of two namesakes
  nlohmann::json out;
  std::string error;
  EXPECT_FALSE(engine::SceneFiles::save(scene, out, error));
  EXPECT_NE(error.find("an earlier node is also named Twin"), std::string::npos) << error;

  // The bad reference is cleared first, so the next refusal can come from the number alone.
  k->buddy = nullptr;
  // JSON has no way to write a NaN.
  k->weights = {1.0f, std::numeric_limits<float>::quiet_NaN()};
  EXPECT_FALSE(engine::SceneFiles::save(scene, out, error));
  // The message leads to the spot: scene, path of the node, class and field.
  EXPECT_EQ(error, "scene Refs: /B Kinds.weights: a field holds a number that is not finite");
  k->weights.clear();

  // A prefab saved alone cannot point outside itself.
  k->buddy = scene.findByPath("/A");
  // Only B and what hangs below it is saved, and A is not part of that.
  EXPECT_FALSE(engine::SceneFiles::savePrefab(*scene.findByPath("/B"), out, error));
  EXPECT_NE(error.find("outside what is saved"), std::string::npos) << error;
  k->buddy = scene.findByPath("/B");
  EXPECT_TRUE(engine::SceneFiles::savePrefab(*scene.findByPath("/B"), out, error)) << error;
  // Inside a prefab the path starts at the saved root's own name, which here is also B's path in
  // the scene.
  EXPECT_EQ(out["root"]["components"][0]["buddy"], "/B");
}

}  // namespace

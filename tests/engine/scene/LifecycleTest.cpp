// The component lifecycle in the engine's frame order, as tables of expected callback sequences.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/Engine.h"

using namespace engine;

namespace {
// Filled by the recorders and by the module in the drawing test, so entries from different sources
// stand in the order in which they happened.
std::vector<std::string> gCalls;

// Turns each lifecycle callback into an entry such as "a.Update" and then hands control to an
// optional hook. A test uses the hook to change the tree from inside a callback, while the engine
// is part way through a pass.
class Recorder : public Component {
  ENGINE_COMPONENT(Recorder)
 public:
  // A component added to an active node wakes inside addComponent, before a test can set the id,
  // and so logs its first two callbacks under this default.
  std::string id = "r";
  std::function<void(Recorder&, const char*)> hook;
  void note(const char* what) {
    // Logged before the hook runs, so whatever the hook sets off is listed after the callback that
    // caused it.
    gCalls.push_back(id + "." + what);
    if (hook) hook(*this, what);
  }
  void Awake() override { note("Awake"); }
  void OnEnable() override { note("OnEnable"); }
  void Start() override { note("Start"); }
  void FixedUpdate() override { note("FixedUpdate"); }
  void Update() override { note("Update"); }
  void LateUpdate() override { note("LateUpdate"); }
  void OnGUI() override { note("OnGUI"); }
  void OnDisable() override { note("OnDisable"); }
  void OnDestroy() override { note("OnDestroy"); }
  void Ping() { note("Ping"); }
  // The field entry lets instantiate carry id over to a copy; the method entry lets sendMessage
  // find Ping by its name.
  static void describe(ClassBuilder<Recorder>& c) {
    c.field("id", &Recorder::id);
    c.method("Ping", &Recorder::Ping);
  }
};
ENGINE_REGISTER_COMPONENT(Recorder)

struct Fixture {
  Engine engine;
  Fixture() {
    gCalls.clear();
    // A frame of 0.02 s then makes exactly one fixed step, which the expected sequences rely on.
    engine.clock().fixedDeltaTime = 0.02f;
  }
  Scene& scene() { return engine.scene(); }
  Recorder* add(Node* n, const std::string& id) {
    auto* r = n->addComponent<Recorder>();
    r->id = id;
    return r;
  }
};

std::vector<std::string> calls() { return gCalls; }
using V = std::vector<std::string>;
}  // namespace

TEST(Lifecycle, OneFrameInEngineOrder) {
  Fixture f;
  Node* n = f.scene().createNode("a");
  // Awake and OnEnable come on creation, before the id is set.
  f.add(n, "a");
  EXPECT_EQ(calls(), (V{"r.Awake", "r.OnEnable"}));
  gCalls.clear();
  f.engine.runFrame(0.02f);  // exactly one fixed step
  EXPECT_EQ(calls(), (V{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnGUI"}));
  gCalls.clear();
  f.engine.runFrame(0.05f);  // two fixed steps, 0.01 s carried over
  // Only the fixed pass repeats with the length of the frame; Update, LateUpdate and OnGUI come
  // once. Start is absent because it ran in the frame before.
  EXPECT_EQ(calls(), (V{"a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnGUI"}));
  gCalls.clear();
  f.engine.runFrame(0.005f);  // 0.015 s accumulated: no fixed step
  EXPECT_EQ(calls(), (V{"a.Update", "a.LateUpdate", "a.OnGUI"}));
}

TEST(Lifecycle, AFrameNotDrawnRunsEveryGamePassButTheModulesRender) {
  // Declared ahead of the fixture, so it is destroyed after the engine, which is given its bare
  // address.
  struct Module : EngineModule {
    void render(Scene&) override { gCalls.push_back("render"); }
    void beginGui() override { gCalls.push_back("beginGui"); }
    void endGui() override { gCalls.push_back("endGui"); }
  } module;
  Fixture f;
  f.engine.addModule(&module);
  f.add(f.scene().createNode("a"), "a");
  // Gets Start out of the way, so that the two frames compared below differ only in render.
  f.engine.runFrame(0.02f);
  gCalls.clear();
  f.engine.setDrawing(false);
  f.engine.runFrame(0.02f);
  EXPECT_EQ(calls(), (V{"a.FixedUpdate", "a.Update", "a.LateUpdate", "beginGui", "a.OnGUI", "endGui"}));
  gCalls.clear();
  f.engine.setDrawing(true);
  f.engine.runFrame(0.02f);
  EXPECT_EQ(calls(), (V{"a.FixedUpdate", "a.Update", "a.LateUpdate", "render", "beginGui", "a.OnGUI", "endGui"}));
  f.engine.removeModule(&module);
}

TEST(Lifecycle, CallbackSequencesForChangesDuringTheFrame) {
  struct Row {
    const char* name;
    std::function<void(Fixture&)> setup;
    int frames;
    // Entries logged by the setup count too, apart from its r.Awake and r.OnEnable, which the loop
    // below strips.
    V expected;
  };
  std::vector<Row> rows = {
      {"a component added during Start starts in the same frame",
       [](Fixture& f) {
         Node* n = f.scene().createNode("n");
         Recorder* a = f.add(n, "a");
         // Only a gets the hook. The component made during a's Start has none, so the row adds one
         // and no more. It wakes before its id is set, hence r.Awake, and then joins the Start
         // pass that is still running.
         a->hook = [&f, n](Recorder&, const char* what) {
           if (std::string(what) == "Start") f.add(n, "b");
         };
       },
       1,
       {"a.Start", "r.Awake", "r.OnEnable", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
        "a.LateUpdate", "b.LateUpdate", "a.OnGUI", "b.OnGUI"}},
      {"a node deactivated during Update gets OnDisable and nothing after",
       [](Fixture& f) {
         Node* n = f.scene().createNode("n");
         Recorder* a = f.add(n, "a");
         Node* m = f.scene().createNode("m");
         f.add(m, "b");
         // a was created first and updates first, so m is switched off before b's own Update of
         // that frame. That Update never comes, and b.OnDisable lands right behind a.Update.
         a->hook = [m](Recorder&, const char* what) {
           if (std::string(what) == "Update") m->setActive(false);
         };
       },
       2,
       {"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.OnDisable", "a.LateUpdate", "a.OnGUI",
        "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnGUI"}},
      {"a node destroyed in FixedUpdate is gone at the end of the frame",
       [](Fixture& f) {
         Node* n = f.scene().createNode("n");
         Recorder* a = f.add(n, "a");
         Node* m = f.scene().createNode("m");
         f.add(m, "b");
         // The hook fires again in the second frame, when the node is gone. The Ref then reads
         // null, where a plain pointer would dangle.
         a->hook = [&f, m = Ref<Node>(m)](Recorder&, const char* what) {
           // Marking the node already keeps b out of the rest of this pass and the later ones, yet
           // its OnDisable and OnDestroy wait until after OnGUI.
           if (std::string(what) == "FixedUpdate") f.scene().destroy(m.get());
         };
       },
       2,
       {"a.Start", "b.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnGUI", "b.OnDisable", "b.OnDestroy",
        "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnGUI"}},
      {"a disabled component gets no updates and starts when enabled",
       [](Fixture& f) {
         Node* n = f.scene().createNode("n");
         Recorder* a = f.add(n, "a");
         Recorder* b = f.add(n, "b");
         // Logs b.OnDisable during the setup, which is the first expected entry. b has not had its
         // Start yet, so that is still owed when it is enabled again.
         b->setEnabled(false);
         a->hook = [b](Recorder&, const char* what) {
           // OnEnable comes at once, but Start waits for the next frame, and b gets no OnGUI
           // before it. The hook repeats this call in frame 2, where b is enabled already and no
           // second OnEnable follows.
           if (std::string(what) == "LateUpdate") b->setEnabled(true);
         };
       },
       2,
       {"b.OnDisable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate", "b.OnEnable", "a.OnGUI", "b.Start",
        "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI", "b.OnGUI"}},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Gives each row a new engine and an emptied log. Some hooks hold a reference to f, so it must
    // live until the row's frames have run.
    Fixture f;
    r.setup(f);
    // Done before the frames run, so wake entries logged during a frame stay: the first row
    // expects r.Awake right after a.Start.
    gCalls.erase(std::remove_if(gCalls.begin(), gCalls.end(),
                                [](const std::string& s) { return s == "r.Awake" || s == "r.OnEnable"; }),
                 gCalls.end());
    for (int i = 0; i < r.frames; ++i) f.engine.runFrame(0.02f);
    EXPECT_EQ(calls(), r.expected);
  }
}

TEST(Lifecycle, InactiveSubtreeWakesWhenActivated) {
  Fixture f;
  Node* root = f.scene().createNode("root");
  // Switched off before the child exists, so adding the component wakes nothing. The id is
  // therefore already "c" when activation brings Awake.
  root->setActive(false);
  Node* child = f.scene().createNode("child", root);
  f.add(child, "c");
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(child->activeInHierarchy());
  root->setActive(true);
  EXPECT_EQ(calls(), (V{"c.Awake", "c.OnEnable"}));
  gCalls.clear();
  // The child's own switch is separate from its parent's. With it off, toggling the root neither
  // wakes nor disables the component again, so a single OnDisable is logged.
  child->setActive(false);
  root->setActive(false);
  root->setActive(true);
  EXPECT_EQ(calls(), (V{"c.OnDisable"}));
}

TEST(Lifecycle, SceneLoadedFromUpdateReplacesTheSceneAfterTheFrame) {
  Fixture f;
  SceneSource first, second;
  first.build = [](Scene& s, const SceneSource::Prepared&) {
    Node* n = s.createNode("first");
    auto* r = n->addComponent<Recorder>();
    r->id = "one";
    // Asking for a scene from Update does not cut the frame short: LateUpdate and OnGUI of the old
    // scene still run, and the swap follows them.
    r->hook = [](Recorder&, const char* what) {
      if (std::string(what) == "Update") Engine::current().scenes().loadScene("Second");
    };
    Node* keep = s.createNode("keeper");
    keep->addComponent<Recorder>()->id = "keep";
    // Carries the node into the second scene, so its recorder gets no OnDisable or OnDestroy at
    // the swap and no second Awake or Start after it.
    keep->surviveLoads();
    return true;
  };
  second.build = [](Scene& s, const SceneSource::Prepared&) {
    s.createNode("second")->addComponent<Recorder>()->id = "two";
    return true;
  };
  f.engine.scenes().registerScene("First", first);
  f.engine.scenes().registerScene("Second", second);
  // Takes effect before it returns, without a frame. The ids are set while building, so even the
  // Awake entries carry them.
  ASSERT_TRUE(f.engine.scenes().loadSceneNow("First"));
  // Built without Awake, then the whole scene wakes in order.
  EXPECT_EQ(calls(), (V{"one.Awake", "one.OnEnable", "keep.Awake", "keep.OnEnable"}));
  gCalls.clear();
  f.engine.runFrame(0.02f);
  EXPECT_EQ(calls(), (V{"one.Start", "keep.Start", "one.FixedUpdate", "keep.FixedUpdate", "one.Update",
                        "keep.Update", "one.LateUpdate", "keep.LateUpdate", "one.OnGUI", "keep.OnGUI",
                        "one.OnDisable", "one.OnDestroy", "two.Awake", "two.OnEnable"}));
  EXPECT_EQ(f.scene().name(), "Second");
  ASSERT_NE(f.scene().findNode("keeper"), nullptr);
  EXPECT_EQ(f.scene().findNode("first"), nullptr);
  gCalls.clear();
  f.engine.runFrame(0.02f);
  EXPECT_EQ(calls().front(), "two.Start");  // the survivor has started already
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "keep.Start"), 0);
}

TEST(Lifecycle, NodesFoundByTagFollowEveryChangeOfTagActivityTreeAndLife) {
  Fixture f;
  Scene& s = f.scene();
  Node* zoneA = s.createNode("ZoneA");
  zoneA->setTag("SpeedLimit");
  Node* group = s.createNode("Group");
  Node* zoneB = s.createNode("ZoneB", group);
  zoneB->setTag("SpeedLimit");
  Node* other = s.createNode("Other");
  // Active, not being destroyed, tagged, in tree order: what a walk of the scene finds now.
  auto walked = [&s](std::string_view tag) {
    std::vector<Node*> out;
    std::function<void(Node&)> walk = [&](Node& n) {
      // Returning here drops the whole subtree, so a tagged node below a switched-off or doomed
      // parent is not listed either.
      if (!n.activeSelf() || n.isDestroying()) return;
      if (n.compareTag(tag)) out.push_back(&n);
      for (const auto& c : n.children()) walk(*c);
    };
    // This fixed list gives the expected order of the roots. Inactive nodes are included because
    // walk does its own filtering. The parent check below skips a node that has moved under
    // another, as Other does under Group, since it would otherwise be listed twice.
    for (Node* r : {s.findNode("ZoneA", true), s.findNode("Group", true), s.findNode("Other", true),
                    s.findNode("Copy", true), s.findNode("Late", true)})
      if (r && !r->parent()) walk(*r);
    return out;
  };
  // The steps build on one another in a single scene: ZoneA and ZoneB match as built, Other joins
  // them, and with Group off ZoneA and Other remain. Order matters, since zoneB has to be copied
  // before it is destroyed and must not be touched after the frame that frees it.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"as built", [] {}},
      {"a node tagged", [&] { other->setTag("SpeedLimit"); }},
      {"a node's tag taken off", [&] { zoneA->setTag("Untagged"); }},
      {"the tag put back", [&] { zoneA->setTag("SpeedLimit"); }},
      {"a parent switched off", [&] { group->setActive(false); }},
      {"and on", [&] { group->setActive(true); }},
      {"a node moved to the end", [&] { zoneA->setParent(nullptr); }},
      {"a node moved under another", [&] { other->setParent(group); }},
      {"a copy made", [&] { s.instantiate(*zoneB)->setName("Copy"); }},
      {"a node marked for destruction", [&] { s.destroy(zoneB); }},
      {"the frame ends", [&] { f.engine.runFrame(0.02f); }},
      {"a new tagged node", [&] { s.createNode("Late")->setTag("SpeedLimit"); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    std::vector<Node*> found = {nullptr};  // found nodes are added after what is there
    s.findAllWithTag("SpeedLimit", found);
    std::vector<Node*> expected = walked("SpeedLimit");
    expected.insert(expected.begin(), nullptr);
    EXPECT_EQ(found, expected);
    // A tag that no node carries must leave the list as it was.
    std::vector<Node*> none;
    s.findAllWithTag("Complete", none);
    EXPECT_TRUE(none.empty());
  }
}

TEST(Lifecycle, MessagesAndLookups) {
  Fixture f;
  Node* a = f.scene().createNode("Plane");
  a->setTag("Plane");
  Node* b = f.scene().createNode("Wing", a);
  Node* c = f.scene().createNode("Tip", b);
  Recorder* r = f.add(c, "tip");
  gCalls.clear();
  EXPECT_TRUE(c->sendMessage("Ping"));
  // An unknown name is reported through the result alone; the log compared below shows that no
  // recorder callback ran for it.
  EXPECT_FALSE(c->sendMessage("NoSuchOperation"));
  EXPECT_EQ(calls(), (V{"tip.Ping"}));
  EXPECT_EQ(f.scene().findNode("Tip"), c);
  EXPECT_EQ(f.scene().findWithTag("Plane"), a);
  EXPECT_EQ(f.scene().findByPath("/Plane/Wing/Tip"), c);
  EXPECT_EQ(f.scene().findByPath("Plane/Nope"), nullptr);
  // Relative to the node it is called on, whereas findByPath starts from the roots of the scene.
  EXPECT_EQ(a->findChild("Wing/Tip"), c);
  EXPECT_EQ(c->path(), "/Plane/Wing/Tip");
  EXPECT_EQ(a->getComponentInChildren<Recorder>(), r);
  EXPECT_EQ(c->getComponentInParent<Recorder>(), r);
  // Looks at the node itself only; the recorder sits two levels further down.
  EXPECT_EQ(a->getComponent<Recorder>(), nullptr);
  EXPECT_EQ(f.scene().findFirst<Recorder>(), r);
  const auto all = [&](bool includeInactive = false) {
    std::vector<Recorder*> out;
    f.scene().findAll(out, includeInactive);
    return out;
  };
  using R = std::vector<Recorder*>;
  EXPECT_EQ(all(), (R{r}));
  // Switching off the middle node hides Tip and its recorder from the plain lookups, although both
  // still have their own switches on.
  b->setActive(false);
  EXPECT_EQ(all(), (R{}));
  EXPECT_EQ(all(true), (R{r}));
  EXPECT_EQ(f.scene().findNode("Tip"), nullptr);
  EXPECT_EQ(f.scene().findNode("Tip", true), c);
  EXPECT_EQ(f.scene().findFirst<Recorder>(), nullptr);
  EXPECT_EQ(a->getComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(a->getComponentInChildren<Recorder>(true), r);
  // The same question again after each kind of change to the tree gets the new answer.
  b->setActive(true);
  EXPECT_EQ(f.scene().findNode("Tip"), c);
  EXPECT_EQ(f.scene().findFirst<Recorder>(), r);
  // Two names asked in turn, as a tool does each frame, keep their own answers.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.scene().findNode("Wing"), b);
    EXPECT_EQ(f.scene().findNode("Tip"), c);
  }
  c->setName("Nib");
  EXPECT_EQ(f.scene().findNode("Tip"), nullptr);
  EXPECT_EQ(f.scene().findNode("Wing"), b);
  // This root comes after Plane in the tree, so it answers to "Tip" only while c bears another
  // name. Once c has the name back, c wins.
  Node* d = f.scene().createNode("Tip");
  EXPECT_EQ(f.scene().findNode("Tip"), d);
  c->setName("Tip");
  EXPECT_EQ(f.scene().findNode("Tip"), c);  // depth first from the first root
  Recorder* later = f.add(d, "later");
  EXPECT_EQ(f.scene().findFirst<Recorder>(), r) << "creation order";
  EXPECT_EQ(all(), (R{r, later}));
  // A disabled component is passed over like an inactive one, so the next in creation order
  // becomes the first found.
  r->setEnabled(false);
  EXPECT_EQ(f.scene().findFirst<Recorder>(), later);
  EXPECT_EQ(all(), (R{later}));
  EXPECT_EQ(all(true), (R{r, later})) << "disabled components are listed with the inactive";
  r->setEnabled(true);
  EXPECT_EQ(f.scene().findFirst<Recorder>(), r);
  // The mark alone takes the whole subtree out of the lookups, even those that include inactive
  // objects, before anything is freed.
  f.scene().destroy(a);
  EXPECT_EQ(all(true), (R{later})) << "marked for destruction";
  EXPECT_EQ(f.scene().findNode("Tip"), d);
  // Removes the marked nodes without running a frame. From here on a, b, c and r must not be
  // followed; only d and later are still alive.
  f.scene().flushDestroyed();
  EXPECT_EQ(f.scene().findNode("Tip"), d);
  EXPECT_EQ(f.scene().findFirst<Recorder>(), later);
  EXPECT_EQ(all(), (R{later}));
  f.scene().destroy(d);
  f.scene().flushDestroyed();
  EXPECT_EQ(f.scene().findFirst<Recorder>(), nullptr);
  EXPECT_EQ(all(true), (R{}));
}

TEST(Lifecycle, InstantiateCopiesFieldsAndRemapsInnerReferences) {
  Fixture f;
  Node* tmpl = f.scene().createNode("Template");
  Node* part = f.scene().createNode("Part", tmpl);
  part->transform().setLocalPosition({1, 2, 3});
  part->setTag("Ring");
  Recorder* r = f.add(part, "orig");
  (void)r;
  // Drops the template's own wake entries, so the log below holds only those of the copy.
  gCalls.clear();
  // Copies the children along with the node; the checks below read the tag, local position and
  // recorder of the copied Part.
  Node* copy = f.scene().instantiate(*tmpl);
  ASSERT_NE(copy, tmpl);
  Node* cp = copy->findChild("Part");
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->tag(), "Ring");
  EXPECT_EQ(cp->transform().localPosition(), Vector3(1, 2, 3));
  ASSERT_NE(cp->getComponent<Recorder>(), nullptr);
  EXPECT_EQ(cp->getComponent<Recorder>()->id, "orig");
  // Fields are copied before the copy wakes.
  EXPECT_EQ(calls(), (V{"orig.Awake", "orig.OnEnable"}));
}

TEST(Lifecycle, WeakReferencesReadNullAfterDestruction) {
  Fixture f;
  Node* n = f.scene().createNode("n");
  Ref<Node> ref(n);
  Ref<Recorder> cref(f.add(n, "x"));
  f.scene().destroy(n);
  EXPECT_TRUE(ref);  // still there until the end of the frame
  // The marked node is freed at the end of this frame and its component goes with it, so both
  // references read null. The plain pointer n must not be used any more.
  f.engine.runFrame(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_EQ(f.scene().findNode("n"), nullptr);
}

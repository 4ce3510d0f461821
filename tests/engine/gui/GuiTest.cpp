// The GUI records what it would draw and reacts to touches the same way with or without a window.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/gui/CanvasUI.h"
#include "engine/gui/GUI.h"
#include "engine/gui/Texture.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

// Tests the GUI through what it records: the commands and texts of a pass, the rectangles of
// canvas elements and the calls that touches set off. Small components serve as probes, one noting
// calls made by operation name and one drawing from OnGUI. A tap goes into the static Input state
// and takes effect as the Engine runs frames, while some tests skip the frame and call the drawing
// functions directly. Input and GUI are both static, so the fixture resets them before and after
// each test.
class Receiver : public Component {
  ENGINE_COMPONENT(Receiver)
 public:
  int pressed = 0;
  // Starts below the 0 to 10 range of the slider under test, so a call that never came cannot pass
  // for a reported value.
  float last = -1;
  void Go() { ++pressed; }
  void Set(float v) { last = v; }
  // The texts given here are the names by which buttons and sliders find these operations.
  static void describe(ClassBuilder<Receiver>& c) {
    c.method("Go", &Receiver::Go);
    c.method("Set", &Receiver::Set);
  }
};
ENGINE_REGISTER_COMPONENT(Receiver)

class Drawer : public Component {
  ENGINE_COMPONENT(Drawer)
 public:
  bool clicked = false;
  void OnGUI() override {
    GUI::Label({10, 10, 100, 30}, "3");
    // The click is latched: OnGUI runs again in later frames without a tap, and assigning the
    // result directly would lose it.
    if (GUI::Button({100, 100, 100, 50}, "Go")) clicked = true;
  }
};
ENGINE_REGISTER_COMPONENT(Drawer)

struct GuiFixture : ::testing::Test {
  Engine engine;
  void SetUp() override {
    Input::reset();
    GUI::reset();
  }
  void TearDown() override {
    Input::reset();
    GUI::reset();
  }
  /// A tap at GUI coordinates (y down), spread over two frames like a real finger.
  void tap(float x, float yDown) {
    // Input counts y from the bottom and the GUI from the top. With a screen 480 high, a tap at
    // 120 down is a touch at 360.
    Vector2 p{x, static_cast<float>(Input::screenHeight()) - yDown};
    Input::newFrame();
    Input::beginTouch(0, p);
    engine.runFrame(1 / 60.0f);
    // A new input frame separates the release from the press, so the GUI sees the finger held in
    // one pass and lifted in the next.
    Input::newFrame();
    Input::endTouch(0);
    engine.runFrame(1 / 60.0f);
  }
};

}  // namespace

TEST(GuiMatrix, RotationAboutAPivotKeepsThePivotAndTurnsClockwiseOnScreen) {
  GuiMatrix m = GuiMatrix::rotation(90, {50, 50});
  Vector2 p = m.apply({50, 50});
  EXPECT_NEAR(p.x, 50, 1e-4);
  EXPECT_NEAR(p.y, 50, 1e-4);
  // A point right of the pivot goes below it (y down): clockwise as seen.
  Vector2 q = m.apply({60, 50});
  EXPECT_NEAR(q.x, 50, 1e-4);
  EXPECT_NEAR(q.y, 60, 1e-4);
  // Turning back about the same pivot undoes the first turn: (60, 50) goes to (50, 60) and
  // returns.
  GuiMatrix back = GuiMatrix::rotation(-90, {50, 50}) * m;
  Vector2 r = back.apply({60, 50});
  EXPECT_NEAR(r.x, 60, 1e-4);
  EXPECT_NEAR(r.y, 50, 1e-4);
}

TEST_F(GuiFixture, ImmediateModeRecordsLabelsAndButtonsFireOnATapInside) {
  auto* d = engine.scene().createNode("hud")->addComponent<Drawer>();
  engine.runFrame(1 / 60.0f);
  // Texts are listed in the order they were drawn, and a button's caption counts as one of them.
  EXPECT_EQ(GUI::texts(), (std::vector<std::string>{"3", "Go"}));
  // The button covers x 100..200 and y 100..150. This point lies on the label, which takes no
  // clicks; the next tap, at (150, 120), is inside the button.
  tap(20, 20);  // outside the button
  EXPECT_FALSE(d->clicked);
  tap(150, 120);
  EXPECT_TRUE(d->clicked);

  // With nothing to draw them (a headless run) the vertices go; commands, texts and clicks stay.
  auto vertices = [] {
    std::size_t n = 0;
    for (const GuiCommand& c : GUI::commands()) n += c.vertices.size();
    return n;
  };
  EXPECT_GT(vertices(), 0u);
  {
    // The switch lasts as long as this object lives, so the end of the block turns the vertices
    // back on.
    const GUIGeometryOff off;
    d->clicked = false;
    engine.runFrame(1 / 60.0f);
    EXPECT_EQ(GUI::texts(), (std::vector<std::string>{"3", "Go"}));
    EXPECT_EQ(vertices(), 0u);
    // Hit testing works from the rectangle given to the button and needs no vertices.
    tap(150, 120);
    EXPECT_TRUE(d->clicked);
  }
  engine.runFrame(1 / 60.0f);
  EXPECT_GT(vertices(), 0u) << "back on afterwards";
}

TEST_F(GuiFixture, DrawTextureUsesTheMatrixAndUnknownTexturesDrawNothing) {
  // The calls here run outside a frame and record straight into the list that SetUp emptied.
  GUIUtility::RotateAroundPivot(180, {50, 50});
  GUI::DrawTexture({40, 40, 20, 20}, "needle");
  GUI::DrawTexture({0, 0, 10, 10}, "no_such_texture");
  GUI::DrawTexture({0, 0, 10, 10}, "../../etc/passwd");
  ASSERT_EQ(GUI::commands().size(), 1u);
  const GuiCommand& c = GUI::commands()[0];
  // One quad is two triangles of three vertices each.
  EXPECT_EQ(c.vertices.size(), 6u);
  // Half a turn about (50, 50) takes the corner (40, 40) to (60, 60).
  EXPECT_NEAR(c.vertices[0].position.x, 60, 1e-3);  // top-left corner turned onto bottom-right
  EXPECT_NEAR(c.vertices[0].position.y, 60, 1e-3);
}

TEST_F(GuiFixture, CanvasRectanglesScaleFromTheReferenceLayout) {
  struct Row {
    int w, h;
    Rect expected;
  };
  // A 200 x 100 element centred 100 px right of the screen centre.
  for (const Row& row : {Row{800, 480, {400, 190, 200, 100}}, Row{1600, 960, {800, 380, 400, 200}}}) {
    Input::setScreenSize(row.w, row.h);
    auto* g = engine.scene().createNode("panel")->addComponent<Image>();
    g->size = {200, 100, 0};
    g->position = {100, 0, 0};
    // At 800 x 480 the centre lies at (400 + 100, 240), and taking off half the size gives (400,
    // 190). At 1600 x 960 the offset and the size double: the centre is at (1000, 480) and the
    // corner at (800, 380).
    Rect r = g->screenRect();
    EXPECT_NEAR(r.x, row.expected.x, 1e-3) << row.w;
    EXPECT_NEAR(r.y, row.expected.y, 1e-3) << row.w;
    EXPECT_NEAR(r.width, row.expected.width, 1e-3) << row.w;
  }
}

TEST_F(GuiFixture, ChildElementsHangFromTheirParentsRectangle) {
  Node* panel = engine.scene().createNode("panel");
  auto* img = panel->addComponent<Image>();
  // With anchor and pivot both at zero, the panel's bottom-left corner sits in the bottom-left
  // corner of the screen.
  img->anchor = {0, 0, 0};
  img->pivot = {0, 0, 0};
  img->size = {400, 200, 0};  // bottom-left quarter-ish of the screen
  Node* child = engine.scene().createNode("title", panel);
  auto* t = child->addComponent<Text>();
  t->anchor = {0.5f, 1.0f, 0};
  t->pivot = {0.5f, 1.0f, 0};
  t->size = {100, 20, 0};
  // The anchor is the middle of the panel's top edge, at x 200, and the pivot is the middle of the
  // text's own top edge. Half the text's width comes off: 200 - 50 = 150.
  Rect r = t->screenRect();
  EXPECT_NEAR(r.x, 150, 1e-3);
  EXPECT_NEAR(r.y, 280, 1e-3);  // the panel's top edge is 200 px above the bottom of 480

  // The same question after each change to the tree above gets the new answer.
  panel->getComponent<Image>()->size = {200, 200, 0};
  // The panel is now 200 wide, so its middle is at 100 and the text starts at 100 - 50.
  EXPECT_NEAR(t->screenRect().x, 50, 1e-3) << "the parent's fields";
  Node* frame = engine.scene().createNode("frame", panel);
  // The frame node has no graphic, so the text is still laid out against the panel further up.
  child->setParent(frame);
  EXPECT_NEAR(t->screenRect().x, 50, 1e-3) << "a node without a rectangle in between";
  auto* inner = frame->addComponent<Image>();
  inner->anchor = inner->pivot = {0, 0, 0};
  inner->size = {100, 100, 0};
  // The nearest rectangle is now 100 wide, exactly the width of the text: 50 - 50 = 0.
  EXPECT_NEAR(t->screenRect().x, 0, 1e-3) << "a rectangle added in between";
  engine.scene().destroy(inner);
  // Destroying marks the component, and the flush carries out the removal, after which the panel
  // counts again.
  engine.scene().flushDestroyed();
  EXPECT_NEAR(t->screenRect().x, 50, 1e-3) << "and taken away";
  child->setParent(nullptr);
  // Without a parent the whole screen is the frame of reference: 800 / 2 - 50 = 350.
  EXPECT_NEAR(t->screenRect().x, 350, 1e-3) << "the screen itself";
}

TEST_F(GuiFixture, AnElementsRectangleFollowsEachOfItsFieldsAfterItWasRead) {
  struct Row {
    const char* what;
    void (*change)(Graphic&);
  };
  const Row rows[] = {
      {"anchor", [](Graphic& g) { g.anchor = {0.25f, 0.75f, 0}; }},
      {"position", [](Graphic& g) { g.position = {-30, 12, 0}; }},
      {"size", [](Graphic& g) { g.size = {60, 90, 0}; }},
      {"pivot", [](Graphic& g) { g.pivot = {1, 0, 0}; }},
      {"stretch", [](Graphic& g) { g.stretch = true; }},
      {"screen", [](Graphic&) { Input::setScreenSize(1024, 600); }},
  };
  for (const Row& row : rows) {
    // Set again for each row, because the "screen" row changes the size and each row must start
    // from the same layout.
    Input::setScreenSize(800, 480);
    auto* g = engine.scene().createNode("element")->addComponent<Image>();
    g->size = {200, 100, 0};
    // Reading the rectangle before the change matters: an answer remembered from here would show
    // up as stale below.
    const Rect before = g->screenRect();
    row.change(*g);
    // An element whose rectangle was not asked for until all its fields were set gives the
    // expected answer, so no row needs its numbers worked out by hand.
    auto* fresh = engine.scene().createNode("fresh")->addComponent<Image>();
    fresh->anchor = g->anchor;
    fresh->position = g->position;
    fresh->size = g->size;
    fresh->pivot = g->pivot;
    fresh->stretch = g->stretch;
    EXPECT_EQ(g->screenRect(), fresh->screenRect()) << row.what;
    // Makes sure that the change moves the rectangle at all; otherwise a stale answer would pass
    // the line above.
    EXPECT_NE(g->screenRect(), before) << row.what;
  }
}

TEST_F(GuiFixture, FilledImagesCoverTheirFillAmount) {
  auto* img = engine.scene().createNode("bar")->addComponent<Image>();
  img->type = Image::TType::Filled;
  img->size = {100, 10, 0};
  struct Row {
    Image::TFillMethod method;
    float amount;
    std::size_t vertices;
  };
  for (const Row& row : {Row{Image::TFillMethod::Horizontal, 0.25f, 6}, Row{Image::TFillMethod::Horizontal, 0.0f, 0},
                         Row{Image::TFillMethod::Vertical, 0.5f, 6}, Row{Image::TFillMethod::Radial360, 0.5f, 96}}) {
    // OnGUI is called directly here, so the pass has to be started by hand to drop the commands of
    // the previous row.
    GUI::beginPass();
    img->fillMethod = row.method;
    img->fillAmount = row.amount;
    img->OnGUI();
    // An empty bar may leave no command behind, so the list is checked before its first entry is
    // read.
    std::size_t n = GUI::commands().empty() ? 0 : GUI::commands()[0].vertices.size();
    EXPECT_EQ(n, row.vertices) << static_cast<int>(row.method) << " " << row.amount;
  }
  GUI::beginPass();
  img->fillMethod = Image::TFillMethod::Horizontal;
  img->fillAmount = 0.25f;
  img->OnGUI();
  const auto& v = GUI::commands()[0].vertices;
  // The first two vertices span the filled part of the top edge: 100 * 0.25 = 25.
  EXPECT_NEAR(v[1].position.x - v[0].position.x, 25, 1e-3);
}

TEST_F(GuiFixture, ButtonsCallTheBoundOperationByNameOnlyWhileInteractable) {
  Node* target = engine.scene().createNode("GameControl");
  auto* rec = target->addComponent<Receiver>();
  Node* bn = engine.scene().createNode("retry");
  auto* b = bn->addComponent<Button>();
  b->target = target;
  b->method = "Go";
  b->size = {100, 50, 0};  // centred: x 350..450, y 215..265
  engine.runFrame(1 / 60.0f);
  tap(400, 240);
  EXPECT_EQ(rec->pressed, 1);
  tap(10, 10);
  EXPECT_EQ(rec->pressed, 1);
  b->interactable = false;
  tap(400, 240);
  // A direct call is refused as well, so the check does not depend on how the press arrives.
  b->Press();
  EXPECT_EQ(rec->pressed, 1);
  b->interactable = true;
  // Names the component on the target that should take the call; the presses above worked with
  // this field left alone.
  b->component = "Receiver";
  // The button's own Press can be reached by name through its node. This is the second press that
  // counts.
  bn->sendMessage("Press");
  EXPECT_EQ(rec->pressed, 2);
}

TEST_F(GuiFixture, AButtonsFaceIsTheImageOnItsNodeWhileOneIsThere) {
  // A label drawn first, so that every pass records something.
  engine.scene().createNode("label")->addComponent<Text>()->text = "face";
  Node* bn = engine.scene().createNode("button");
  auto* b = bn->addComponent<Button>();
  b->color = {1, 0, 0, 1};
  b->interactable = false;  // the disabled tint shows who drew the face
  // The expected faces below are the element's colour multiplied by this tint, so red gives (r, 0,
  // 0, a) and green (0, g, 0, a).
  const Color disabled = b->disabledColor;
  Image* image = nullptr;
  // After each change: whether the pass records a face after the label, and its colour.
  struct Step {
    const char* what;
    std::function<void()> change;
    bool drawn;
    Color face;
  };
  // The steps run in order and build on each other: the image added in the second is the one later
  // switched off, switched on and destroyed. The lambdas capture by reference to share that
  // pointer.
  const std::vector<Step> steps = {
      {"no image: the button's own face", [] {}, true, {disabled.r, 0, 0, disabled.a}},
      {"an image added: it draws, tinted",
       [&] {
         image = bn->addComponent<Image>();
         image->color = {0, 1, 0, 1};
       },
       true, {0, disabled.g, 0, disabled.a}},
      {"the image switched off: nobody draws the face", [&] { image->setEnabled(false); }, false, {}},
      {"switched on again", [&] { image->setEnabled(true); }, true, {0, disabled.g, 0, disabled.a}},
      {"the image marked for destruction: the button draws again",
       [&] { engine.scene().destroy(image); }, true, {disabled.r, 0, 0, disabled.a}},
      {"a new image", [&] { bn->addComponent<Image>()->color = {0, 0, 1, 1}; }, true, {0, 0, disabled.b, disabled.a}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    engine.runFrame(1 / 60.0f);
    const auto& commands = GUI::commands();
    // One command is the label; the second is the face, if somebody draws it. Two faces, from
    // button and image together, would give three.
    ASSERT_EQ(commands.size(), s.drawn ? 2u : 1u);
    if (!s.drawn) continue;
    const Color c = commands.back().color;
    EXPECT_FLOAT_EQ(c.r, s.face.r);
    EXPECT_FLOAT_EQ(c.g, s.face.g);
    EXPECT_FLOAT_EQ(c.b, s.face.b);
    EXPECT_FLOAT_EQ(c.a, s.face.a);
  }
}

TEST_F(GuiFixture, SlidersClampAndReportTouchedValues) {
  Node* target = engine.scene().createNode("t");
  auto* rec = target->addComponent<Receiver>();
  auto* s = engine.scene().createNode("s")->addComponent<Slider>();
  s->target = target;
  s->method = "Set";
  s->maxValue = 10;
  s->setValue(42);
  EXPECT_FLOAT_EQ(s->value(), 10);
  // NaN compares false with both limits, so a clamp by comparison alone could let it through. The
  // slider keeps its last value instead.
  s->setValue(NAN);
  EXPECT_FLOAT_EQ(s->value(), 10);
  s->setValue(-1);
  EXPECT_FLOAT_EQ(s->value(), 0);
  s->size = {200, 20, 0};  // x 300..500
  engine.runFrame(1 / 60.0f);
  Input::newFrame();
  Input::beginTouch(0, {350, 240});
  engine.runFrame(1 / 60.0f);
  // The touch is 50 of 200 pixels along the slider: 50 / 200 * 10 = 2.5. The press alone reports
  // it, with no release needed.
  EXPECT_NEAR(s->value(), 2.5f, 1e-4);
  EXPECT_NEAR(rec->last, 2.5f, 1e-4);
}

TEST(Textures, BuiltInTexturesHaveSizesAndPixels) {
  for (const char* name : {"white", "circle", "dial", "needle", "arrow", "knob", "track", "panel", "ring"}) {
    const Texture* t = Texture::find(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_GT(t->width, 0);
    // Four bytes for each pixel.
    EXPECT_EQ(t->rgba.size(), static_cast<std::size_t>(t->width * t->height * 4));
  }
}

TEST_F(GuiFixture, SkinsAreStyleSetsByNameAndScenesCanDefineThem) {
  // An unknown name falls back to the default skin.
  EXPECT_EQ(GUISkin::find("no such skin").name, "Default");
  EXPECT_TRUE(GUISkin::find("HUD").label.bold);
  Node* n = engine.scene().createNode("skin");
  // The node is off while the definition is filled in, so the component comes alive with its name
  // and values already set.
  n->setActive(false);
  auto* def = n->addComponent<GUISkinDefinition>();
  def->skinName = "Menu";
  def->labelFontSize = 30;
  def->labelColor = Color::red();
  n->setActive(true);
  const GUISkin& menu = GUISkin::find("Menu");
  EXPECT_EQ(menu.label.fontSize, 30);
  GUI::setSkin(&menu);
  GUI::Label({0, 0, 10, 10}, "hi");
  ASSERT_EQ(GUI::commands().size(), 1u);
  EXPECT_EQ(GUI::commands()[0].style.fontSize, 30);
  EXPECT_EQ(GUI::commands()[0].color, Color::red());
}

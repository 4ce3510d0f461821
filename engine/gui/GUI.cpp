/*
 * Records immediate-mode drawing as a list of commands and answers button taps from the touch
 * list. Drawing calls go through newCommand, which starts a new frame's list when the frame count
 * has changed and reuses last frame's slots in order, so gUsed, not the vector's size, marks where
 * this frame ends. Quads pass through the matrix as they are recorded, while texts carry it along.
 * Colour, matrix, layer and skin are shared static state that stays set until beginPass or reset
 * restores it.
 */
#include "engine/gui/GUI.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <type_traits>

#include "engine/gui/Texture.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RunReport.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// The first gUsed are this frame's commands; the ones after them are last frame's, kept until
// this frame records over them or someone reads the list. The HUD records the same few dozen
// commands every frame, and building, moving and dropping each one, with its vertices and
// text, was most of a GUI pass.
std::vector<GuiCommand> gCommands;
std::size_t gUsed = 0;
long long gFrame = -1;
unsigned long long gPass = 0;  // counts the frames that recorded
bool gGeometry = true;
// Buffers of dropped commands, for commands added at the end.
std::vector<std::vector<GuiVertex>> gSpareVertices;
std::vector<std::string> gSpareTexts;

void keepBuffers(GuiCommand& c) {
  if (c.vertices.capacity() > 0) gSpareVertices.push_back(std::move(c.vertices));
  // A short string lives inside the std::string object and has no heap buffer worth keeping, hence
  // the comparison with an empty string's capacity.
  if (c.text.capacity() > std::string().capacity()) gSpareTexts.push_back(std::move(c.text));
}

void takeBuffers(GuiCommand& c) {
  if (c.vertices.capacity() == 0 && !gSpareVertices.empty()) {
    c.vertices = std::move(gSpareVertices.back());
    gSpareVertices.pop_back();
    c.vertices.clear();
  }
  if (c.text.capacity() <= std::string().capacity() && !gSpareTexts.empty()) {
    c.text = std::move(gSpareTexts.back());
    gSpareTexts.pop_back();
    c.text.clear();
  }
}

// Last frame's commands beyond this frame's go (their buffers are kept).
void trimCommands() {
  for (std::size_t i = gUsed; i < gCommands.size(); ++i) keepBuffers(gCommands[i]);
  gCommands.resize(gUsed);
}

// Only the count goes back to zero; the slots stay for newCommand to record over and for
// keepLastPass to adopt. The new pass number makes every Place older than the previous pass
// invalid.
void dropCommands() {
  gUsed = 0;
  ++gPass;
}
const GUISkin* gSkin = nullptr;

// std::less<> lets find look up a string_view without building a string. References into a
// std::map survive later insertions, and define assigns over an existing entry, so a held skin
// reference sees the new styles.
std::map<std::string, GUISkin, std::less<>>& skins() {
  static std::map<std::string, GUISkin, std::less<>> s = [] {
    std::map<std::string, GUISkin, std::less<>> m;
    GUISkin d;
    d.name = "Default";
    d.label = {};
    d.box.background = {0.1f, 0.1f, 0.12f, 0.7f};
    d.box.alignment = TextAnchor::UpperCenter;
    d.button.background = {0.2f, 0.3f, 0.4f, 0.85f};
    d.button.alignment = TextAnchor::MiddleCenter;
    m.emplace(d.name, d);
    GUISkin h = d;
    h.name = "HUD";
    h.label.fontSize = 40;
    h.label.bold = true;
    h.label.shadow = true;
    h.label.alignment = TextAnchor::MiddleCenter;
    m.emplace(h.name, h);
    return m;
  }();
  return s;
}

/// Where each finger first touched, in input coordinates; a button fires only for a touch that
/// both began and ended inside it.
std::map<int, Vector2> gTouchStarts;
long long gTouchFrame = -1;
// Runs once per frame, from beginPass as well as Button, so a press is remembered even in a frame
// where no button is drawn. A start is erased only when its finger has left the touch list, so it
// is still there for Button in the frame the touch ends.
void trackTouches() {
  long long f = Time::frameCount();
  if (f == gTouchFrame) return;
  gTouchFrame = f;
  for (const Touch& t : Input::touches())
    if (t.phase == TouchPhase::Began) gTouchStarts[t.fingerId] = t.position;
  std::erase_if(gTouchStarts, [](const auto& kv) {
    for (const Touch& t : Input::touches())
      if (t.fingerId == kv.first) return false;
    return true;
  });
}

// Only recording, place and keepLastPass come through here. Reading does not, so the last frame's
// commands stay readable until something new is recorded.
void startFrameIfNew() {
  long long f = Time::frameCount();
  if (f != gFrame) {
    dropCommands();
    gFrame = f;
  }
}

Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void fill(const Rect& r, const Color& c) {
  if (c.a <= 0.0f) return;
  GuiCommand& cmd = GUI::newCommand();
  cmd.layer = GUI::layer;
  cmd.color = mul(c, GUI::color);
  GUI::addQuad(cmd, r, {0, 0, 1, 1}, GUI::matrix);
}

}  // namespace

Color GUI::color = Color::white();
Color GUI::contentColor = Color::white();
GuiMatrix GUI::matrix{};
int GUI::layer = 1;

const std::vector<std::pair<std::string, int>>& textAnchorNames() {
  static const std::vector<std::pair<std::string, int>> n = {
      {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
      {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}};
  return n;
}

const GUISkin& GUISkin::find(std::string_view name) {
  auto& s = skins();
  auto it = s.find(name);
  return it != s.end() ? it->second : s.find("Default")->second;
}

void GUISkin::define(const GUISkin& skin) { skins()[skin.name] = skin; }

void GUISkinDefinition::describe(ClassBuilder<GUISkinDefinition>& c) {
  c.field("skinName", &GUISkinDefinition::skinName);
  c.field("labelFontSize", &GUISkinDefinition::labelFontSize);
  c.field("labelColor", &GUISkinDefinition::labelColor);
  c.field("labelBold", &GUISkinDefinition::labelBold);
  c.field("labelShadow", &GUISkinDefinition::labelShadow);
  c.field("labelAlignment", &GUISkinDefinition::labelAlignment, textAnchorNames());
  c.field("boxColor", &GUISkinDefinition::boxColor);
  c.field("buttonColor", &GUISkinDefinition::buttonColor);
  c.field("buttonFontSize", &GUISkinDefinition::buttonFontSize);
}

void GUISkinDefinition::Awake() {
  // Starting from a copy of the default skin keeps what this component has no field for, such as
  // the box's alignment. A skinName of Default changes the base for definitions that awake later.
  GUISkin s = GUISkin::find("Default");
  s.name = skinName;
  s.label.fontSize = std::max(1, labelFontSize);
  s.label.textColor = labelColor;
  s.label.bold = labelBold;
  s.label.shadow = labelShadow;
  s.label.alignment = labelAlignment;
  s.box.background = boxColor;
  s.button.background = buttonColor;
  s.button.fontSize = std::max(1, buttonFontSize);
  GUISkin::define(s);
}

ENGINE_REGISTER_COMPONENT(GUISkinDefinition)

namespace {
// What the screen said in the last frame, for headless runs: the texts in drawing order.
[[maybe_unused]] const bool kReport = RunReport::addContributor("gui", [](Engine&, nlohmann::json& r) {
  nlohmann::json texts = nlohmann::json::array();
  for (const GuiCommand& c : GUI::commands())
    if (c.kind == GuiCommand::Kind::Text && texts.size() < 64) texts.push_back(c.text);
  r["gui"] = {{"texts", texts}, {"commands", GUI::commands().size()}};
});
}  // namespace

// The product applies o first, then this one: a scale by 2 times a shift by 10 gives tx = 20, so x
// 0 goes to 10 and then to 20.
GuiMatrix GuiMatrix::operator*(const GuiMatrix& o) const {
  return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
          a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
}

GuiMatrix GuiMatrix::rotation(float degrees, Vector2 p) {
  float r = degrees * Mathf::kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
  // y grows downward, so a positive angle turns clockwise on the screen.
  return {cs, -sn, sn, cs, p.x - cs * p.x + sn * p.y, p.y - sn * p.x - cs * p.y};
}

GuiMatrix GuiMatrix::scale(Vector2 s, Vector2 p) { return {s.x, 0, 0, s.y, p.x - s.x * p.x, p.y - s.y * p.y}; }

void GUI::addQuad(GuiCommand& c, const Rect& r, const Rect& uv, const GuiMatrix& m) {
  // With geometry off the command stays in the list without vertices, so counts and order are the
  // same as in a windowed run.
  if (!gGeometry) return;
  takeBuffers(c);
  Vector2 p[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.width, r.y}), m.apply({r.x + r.width, r.y + r.height}),
                  m.apply({r.x, r.y + r.height})};
  Vector2 t[4] = {{uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x + uv.width, uv.y + uv.height}, {uv.x, uv.y + uv.height}};
  for (int k : {0, 1, 2, 0, 2, 3}) c.vertices.push_back({p[k], t[k]});
}

static_assert(std::is_trivially_copyable_v<GuiCommandLook>, "a command's look is reset by one copy");
// A new plain member belongs in GuiCommandLook; one added to GuiCommand itself would keep last
// frame's value in a reused slot, so it fails to compile here.
static_assert(sizeof(GuiCommand) == sizeof(GuiCommandLook) + sizeof(std::vector<GuiVertex>) + sizeof(std::string),
              "everything else in a command is a buffer that newCommand clears");

GuiCommand& GUI::newCommand() {
  startFrameIfNew();
  if (gUsed == gCommands.size()) {
    GuiCommand& c = gCommands.emplace_back();
    takeBuffers(c);
    ++gUsed;
    return c;
  }
  // As a default-made command, with the slot's buffers.
  GuiCommand& c = gCommands[gUsed++];
  static_cast<GuiCommandLook&>(c) = GuiCommandLook{};
  c.vertices.clear();
  c.text.clear();
  return c;
}

void GUI::setGeometry(bool on) { gGeometry = on; }
bool GUI::geometry() { return gGeometry; }

void GUI::beginPass() {
  dropCommands();
  // Marks the frame as started, so the first newCommand does not drop the list again and raise
  // gPass a second time, which would make keepLastPass fail.
  gFrame = Time::frameCount();
  color = Color::white();
  contentColor = Color::white();
  matrix = {};
  layer = 1;
  gSkin = nullptr;
  trackTouches();
}

GUI::Place GUI::place() {
  startFrameIfNew();
  return {gPass, gUsed};
}

bool GUI::keepLastPass(const Place& was, std::size_t count) {
  startFrameIfNew();
  // Slots from gUsed on are untouched since the pass that recorded them; a read of the list
  // drops them, and a reset drops everything.
  if (was.pass + 1 != gPass || was.index != gUsed || gUsed + count > gCommands.size()) return false;
  gUsed += count;
  return true;
}

const std::vector<GuiCommand>& GUI::commands() {
  // Without the trim a reader would also see last frame's leftover slots. Reading in mid-frame
  // therefore costs the rest of that frame its reuse through keepLastPass.
  trimCommands();
  return gCommands;
}

std::vector<std::string> GUI::texts() {
  std::vector<std::string> out;
  for (const GuiCommand& c : commands())
    if (c.kind == GuiCommand::Kind::Text) out.push_back(c.text);
  return out;
}

void GUI::reset() {
  gCommands.clear();
  gUsed = 0;
  // The pass number moves on instead of restarting, so a Place noted before the reset cannot match
  // by chance. Defined skins and the geometry switch are left as they are.
  ++gPass;
  gFrame = -1;
  gTouchStarts.clear();
  gTouchFrame = -1;
  color = Color::white();
  contentColor = Color::white();
  matrix = {};
  layer = 1;
  gSkin = nullptr;
}

void GUI::setSkin(const GUISkin* skin) { gSkin = skin; }
const GUISkin& GUI::skin() { return gSkin ? *gSkin : GUISkin::find("Default"); }
int GUI::screenWidth() { return Input::screenWidth(); }
int GUI::screenHeight() { return Input::screenHeight(); }

void GUI::Label(const Rect& r, std::string_view text) { Label(r, text, skin().label); }

void GUI::Label(const Rect& r, std::string_view text, const GUIStyle& style) {
  fill(r, style.background);
  if (text.empty()) return;
  GuiCommand& cmd = newCommand();
  cmd.kind = GuiCommand::Kind::Text;
  cmd.layer = layer;
  cmd.color = mul(mul(style.textColor, contentColor), color);
  cmd.text.assign(text);
  cmd.rect = r;
  cmd.style = style;
  cmd.matrix = matrix;
}

void GUI::Box(const Rect& r, std::string_view text) {
  const GUIStyle& s = skin().box;
  fill(r, s.background);
  GUIStyle t = s;
  // Label fills the background itself, so it is cleared in the copy; a fill of alpha 0.7 drawn
  // twice would cover 0.91 under ordinary blending.
  t.background = Color::clear();
  Label(r, text, t);
}

bool GUI::Button(const Rect& r, std::string_view text) {
  const GUIStyle& s = skin().button;
  fill(r, s.background);
  GUIStyle t = s;
  t.background = Color::clear();
  Label(r, text, t);
  // Touch positions have y up from the bottom; the GUI's y grows down from the top.
  float h = static_cast<float>(screenHeight());
  trackTouches();
  for (const Touch& touch : Input::touches()) {
    if (touch.phase != TouchPhase::Ended) continue;
    Vector2 now{touch.position.x, h - touch.position.y};
    auto it = gTouchStarts.find(touch.fingerId);
    // A finger with no recorded start is judged by where it lifts alone.
    Vector2 start = it != gTouchStarts.end() ? Vector2{it->second.x, h - it->second.y} : now;
    if (r.contains(now) && r.contains(start)) return true;
  }
  return false;
}

void GUI::DrawTexture(const Rect& r, const Texture* texture) { DrawTextureWithTexCoords(r, texture, {0, 0, 1, 1}); }

void GUI::DrawTexture(const Rect& r, std::string_view name) { DrawTexture(r, Texture::find(name)); }

void GUI::DrawTextureWithTexCoords(const Rect& r, const Texture* texture, const Rect& uv) {
  // A null texture in a command means a plain fill, so going on would draw a solid rectangle.
  if (!texture) return;
  GuiCommand& cmd = newCommand();
  cmd.layer = layer;
  cmd.texture = texture;
  cmd.color = color;
  addQuad(cmd, r, uv, matrix);
}

// The rotation is multiplied on the left and so acts after the current matrix: the pivot is in
// screen pixels, untouched by earlier transforms, and repeated calls add up.
void GUIUtility::RotateAroundPivot(float degrees, Vector2 pivot) { GUI::matrix = GuiMatrix::rotation(degrees, pivot) * GUI::matrix; }

void GUIUtility::ScaleAroundPivot(Vector2 scale, Vector2 pivot) { GUI::matrix = GuiMatrix::scale(scale, pivot) * GUI::matrix; }

}  // namespace engine

/*
 * Lays out, draws and takes touches for the canvas elements. OnGUI calls the virtual draw, which
 * records layer 0 commands in the rectangle that screenRect derives from the ancestors. Button and
 * Slider poll Input::touches in Update, follow one finger at a time through finger_, and report by
 * name through callBound. Layout runs with y up and is flipped to y down at the end; touches
 * arrive with y up and pass through toGui before a hit test.
 */
#include "engine/gui/CanvasUI.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/gui/Texture.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Engine.h"

namespace engine {
namespace {

Color tint(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// On a 480-pixel-high screen a touch at y 100 becomes y 380.
Vector2 toGui(Vector2 touch) { return {touch.x, static_cast<float>(Input::screenHeight()) - touch.y}; }

// An empty method means nothing is bound and stays silent; an unset target means the caller's own
// node. With a component name only that component is tried, with no fallback to a message.
void callBound(Node& self, const Ref<Node>& target, const std::string& component, const std::string& method, const MessageArg& arg) {
  if (method.empty()) return;
  Node* n = target ? target.get() : &self;
  if (!component.empty()) {
    Component* c = n->getComponent(component);
    if (!c || !c->call(method, arg))
      Log::warning("ui: " + n->path() + " has no " + component + "." + method + " to call");
    return;
  }
  if (!n->sendMessage(method, arg)) Log::warning("ui: nothing on " + n->path() + " answers " + method);
}

}  // namespace

float CanvasScaler::scaleFactor() {
  float w = static_cast<float>(Input::screenWidth()) / kReferenceWidth;
  float h = static_cast<float>(Input::screenHeight()) / kReferenceHeight;
  // At 1600 x 960 both ratios are 2 and so is the scale; at 1600 x 480 it is about 1.41. The floor
  // of 0.001 keeps it above zero when the screen has no size.
  return std::sqrt(std::max(w, 1e-3f) * std::max(h, 1e-3f));
}

void Graphic::describe(ClassBuilder<Graphic>& c) {
  c.field("anchor", &Graphic::anchor);
  c.field("position", &Graphic::position);
  c.field("size", &Graphic::size);
  c.field("pivot", &Graphic::pivot);
  c.field("stretch", &Graphic::stretch);
  c.field("color", &Graphic::color);
  c.field("raycastTarget", &Graphic::raycastTarget);
}

const Graphic* Graphic::parentGraphic() const {
  const unsigned long long activity = Node::activityChangeCount(), components = node().scene().componentsVersion();
  // Null is a valid cached answer (no ancestor element), so the two counts, not the pointer, tell
  // whether the cache still holds.
  if (parentActivityAt_ == activity && parentComponentsAt_ == components) return parentGraphic_;
  parentGraphic_ = nullptr;
  for (Node* p = node().parent(); p; p = p->parent())
    if (auto* g = p->getComponent<Graphic>()) {
      parentGraphic_ = g;
      break;
    }
  parentActivityAt_ = activity;
  parentComponentsAt_ = components;
  return parentGraphic_;
}

Rect Graphic::screenRect() const {
  float W = static_cast<float>(Input::screenWidth()), H = static_cast<float>(Input::screenHeight());
  const Graphic* g = parentGraphic();
  // Every input of the layout must be listed here, or a change to it would leave a stale
  // rectangle. The scale factor needs no entry, as it follows from W and H. The parent's
  // screenRect recurses outward, each level with its own cache.
  const Placed from{W, H, g ? 1.0f : 0.0f, g ? g->screenRect() : Rect{}, anchor.x, anchor.y, position.x, position.y,
                    size.x, size.y, pivot.x, pivot.y, stretch ? 1.0f : 0.0f};
  // Padding would hold unspecified bytes and upset memcmp, so the struct must be exactly 16
  // floats: 3, then the parent's 4, then 9.
  static_assert(sizeof(Placed) == 16 * sizeof(float));
  if (std::memcmp(&from, &placedFrom_, sizeof(Placed)) == 0) return placed_;
  placedFrom_ = from;
  // The parent rectangle in y-up pixels.
  float px = 0, py = 0, pw = W, ph = H;
  if (g) {
    const Rect& r = from.parent;
    px = r.x;
    py = H - r.y - r.height;
    pw = r.width;
    ph = r.height;
  }
  float x, y, w, h;
  if (stretch) {
    x = px, y = py, w = pw, h = ph;
  } else {
    float s = CanvasScaler::scaleFactor();
    w = size.x * s;
    h = size.y * s;
    // At 1600 x 960 (scale 2) a default 160 x 40 element with no parent and position y 100 becomes
    // 320 x 80: ay = 480 + 200 = 680, y = 680 - 40 = 640, and the flip below puts its top edge at
    // 960 - 640 - 80 = 240.
    float ax = px + anchor.x * pw + position.x * s, ay = py + anchor.y * ph + position.y * s;
    x = ax - pivot.x * w;
    y = ay - pivot.y * h;
  }
  placed_ = {x, H - y - h, w, h};
  return placed_;
}

bool Graphic::containsTouch(Vector2 p) const { return screenRect().contains(toGui(p)); }

Graphic* Graphic::topmostAt(Vector2 p) {
  Engine* e = Engine::find();
  if (!e) return nullptr;
  // Elements draw in the scene's component order, so the last one hit is the one on top.
  thread_local std::vector<Graphic*> all;
  all.clear();
  e->scene().findAll(all);
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->raycastTarget && (*it)->containsTouch(p)) return *it;
  return nullptr;
}

bool Graphic::receivesTouch(Vector2 p) const {
  Graphic* top = topmostAt(p);
  // A hit on a descendant counts too, so a label lying on a button does not take the press from
  // it.
  return top && (&top->node() == &node() || top->node().isDescendantOf(node()));
}

void Graphic::OnGUI() { draw(); }

void Text::describe(ClassBuilder<Text>& c) {
  c.field("text", &Text::text);
  c.field("fontSize", &Text::fontSize);
  c.field("bold", &Text::bold);
  c.field("alignment", &Text::alignment, textAnchorNames());
}

void Text::draw() {
  if (text.empty()) return;
  const Rect r = screenRect();
  GuiCommand& cmd = GUI::newCommand();
  cmd.kind = GuiCommand::Kind::Text;
  cmd.layer = 0;
  cmd.color = color;
  cmd.text = text;
  cmd.rect = r;
  cmd.style.fontSize = std::max(1, static_cast<int>(std::floor(static_cast<float>(fontSize) * CanvasScaler::scaleFactor())));
  cmd.style.bold = bold;
  cmd.style.alignment = alignment;
  cmd.style.wordWrap = true;
  cmd.style.textColor = color;
}

void Image::describe(ClassBuilder<Image>& c) {
  c.asset("sprite", &Image::sprite, AssetType::Texture);
  c.field("type", &Image::type, {{"Simple", 0}, {"Filled", 1}});
  c.field("fillMethod", &Image::fillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
  c.field("fillAmount", &Image::fillAmount);
  c.field("fillOrigin", &Image::fillOrigin);
}

void Image::draw() {
  const Texture* texture = sprite.empty() ? nullptr : Texture::find(sprite.name);
  // A name with no texture draws nothing, while an empty name goes on to a plain fill. These exits
  // precede newCommand because a command once taken stays in the frame's list.
  if (!sprite.empty() && !texture) return;
  float f = type == TType::Filled ? Mathf::Clamp01(std::isfinite(fillAmount) ? fillAmount : 0.0f) : 1.0f;
  if (f <= 0.0f || color.a <= 0.0f) return;
  const Rect r = screenRect();
  GuiCommand& cmd = GUI::newCommand();
  cmd.layer = 0;
  cmd.color = tint(color, stateTint);
  cmd.texture = texture;
  if (f >= 1.0f) {
    GUI::addQuad(cmd, r, {0, 0, 1, 1}, {});
  } else if (fillMethod == TFillMethod::Horizontal) {
    // The texture coordinates are cut with the quad, so the picture is cropped, not squeezed: with
    // f = 0.25, a width of 200 and fillOrigin set, w = 50, x = r.x + 150 and u runs from 0.75 to
    // 1.
    float w = r.width * f;
    float x = fillOrigin ? r.x + r.width - w : r.x;
    float u0 = fillOrigin ? 1.0f - f : 0.0f;
    GUI::addQuad(cmd, {x, r.y, w, r.height}, {u0, 0, f, 1}, {});
  } else if (fillMethod == TFillMethod::Vertical) {
    float h = r.height * f;
    // From the bottom by default: the filled part sits at the larger y of the GUI's y-down rect.
    float y = fillOrigin ? r.y : r.y + r.height - h;
    float v0 = fillOrigin ? 0.0f : 1.0f - f;
    GUI::addQuad(cmd, {r.x, y, r.width, h}, {0, v0, 1, f}, {});
  } else {
    // A clockwise fan from 12 o'clock covering f of the full turn.
    Vector2 c = r.center();
    int steps = std::max(2, static_cast<int>(std::ceil(64 * f)));
    auto at = [&](float turn) {
      float a = turn * 2.0f * Mathf::kPi;
      // Unit square edge point in direction a (0 = up, clockwise on screen).
      float dx = std::sin(a), dy = -std::cos(a);
      // Stretches the unit direction to the square's edge: at 1/8 turn dx = 0.707 and dy = -0.707,
      // so k = 1.414 and u is the top-right corner (1, 0).
      float k = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
      Vector2 u{0.5f + 0.5f * dx * k, 0.5f + 0.5f * dy * k};
      return GuiVertex{{r.x + u.x * r.width, r.y + u.y * r.height}, u};
    };
    GuiVertex centre{c, {0.5f, 0.5f}};
    // These vertices bypass addQuad, so the geometry switch has to be tested here.
    for (int i = 0; i < steps && GUI::geometry(); ++i) {
      float t0 = f * static_cast<float>(i) / static_cast<float>(steps), t1 = f * static_cast<float>(i + 1) / static_cast<float>(steps);
      if (fillOrigin) t0 = -t0, t1 = -t1;
      cmd.vertices.push_back(centre);
      cmd.vertices.push_back(at(t0));
      cmd.vertices.push_back(at(t1));
    }
  }
}

void Button::describe(ClassBuilder<Button>& c) {
  c.field("interactable", &Button::interactable);
  c.field("target", &Button::target);
  c.field("component", &Button::component);
  c.field("method", &Button::method);
  c.field("argument", &Button::argument);
  c.field("normalColor", &Button::normalColor);
  c.field("pressedColor", &Button::pressedColor);
  c.field("disabledColor", &Button::disabledColor);
  c.method("Press", &Button::Press);
}

void Button::Press() {
  if (!interactable) return;
  ++clicks_;
  MessageArg arg;
  if (!argument.empty()) {
    int n = 0;
    auto [end, ec] = std::from_chars(argument.data(), argument.data() + argument.size(), n);
    // Only a text read to its last character counts as a number: 12 is passed as an int, while
    // 12a, +5 or a value too large for int goes as text.
    if (ec == std::errc() && end == argument.data() + argument.size()) arg = n;
    else arg = argument;
  }
  callBound(node(), target, component, method, arg);
  if (onClick) onClick();
}

void Button::Update() {
  if (!interactable) {
    finger_ = -1;
    return;
  }
  for (const Touch& t : Input::touches()) {
    // While one finger is held, others are ignored. On release finger_ is cleared before the
    // messages go out, so handlers already see the button as not pressed.
    if (finger_ < 0 && t.phase == TouchPhase::Began && receivesTouch(t.position)) {
      finger_ = t.fingerId;
      node().sendMessage("OnPointerDown");
    } else if (t.fingerId == finger_ && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)) {
      finger_ = -1;
      node().sendMessage("OnPointerUp");
      if (t.phase == TouchPhase::Ended && receivesTouch(t.position)) Press();
    }
  }
  if (finger_ >= 0) {
    // A held touch that leaves the list without an Ended or Canceled phase would keep the button
    // pressed; it is let go here with no message and no click.
    bool still = false;
    for (const Touch& t : Input::touches()) still = still || t.fingerId == finger_;
    if (!still) finger_ = -1;
  }
}

void Button::OnDisable() { finger_ = -1; }

void Button::draw() {
  // The button's face: its own colour tinted by the state; an Image on the node draws itself.
  Color state = !interactable ? disabledColor : (finger_ >= 0 ? pressedColor : normalColor);
  const unsigned long long activity = Node::activityChangeCount(), components = node().scene().componentsVersion();
  if (imageActivityAt_ != activity || imageComponentsAt_ != components) {
    image_ = node().getComponent<Image>();
    imageActivityAt_ = activity;
    imageComponentsAt_ = components;
  }
  if (Image* img = image_) {
    img->stateTint = state;
    return;
  }
  const Rect r = screenRect();
  GuiCommand& cmd = GUI::newCommand();
  cmd.layer = 0;
  cmd.color = tint(color, state);
  GUI::addQuad(cmd, r, {0, 0, 1, 1}, {});
}

void Slider::describe(ClassBuilder<Slider>& c) {
  c.field("minValue", &Slider::minValue);
  c.field("maxValue", &Slider::maxValue);
  c.field("wholeNumbers", &Slider::wholeNumbers);
  c.field("interactable", &Slider::interactable);
  c.field("value", &Slider::value_);
  c.field("fillColor", &Slider::fillColor);
  c.field("backgroundColor", &Slider::backgroundColor);
  c.field("target", &Slider::target);
  c.field("component", &Slider::component);
  c.field("method", &Slider::method);
}

void Slider::setValue(float v) {
  if (!std::isfinite(v)) return;
  // std::clamp needs its bounds in order, so a range given backwards is sorted first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  value_ = v;
}

float Slider::normalizedValue() const {
  float span = maxValue - minValue;
  // A backwards range works too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25. An empty
  // range gives 0 instead of dividing by zero.
  return span != 0.0f ? Mathf::Clamp01((value_ - minValue) / span) : 0.0f;
}

void Slider::Update() {
  if (!interactable) {
    finger_ = -1;
    return;
  }
  for (const Touch& t : Input::touches()) {
    if (finger_ < 0 && t.phase == TouchPhase::Began && receivesTouch(t.position)) finger_ = t.fingerId;
    if (t.fingerId != finger_) continue;
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      finger_ = -1;
      continue;
    }
    Rect r = screenRect();
    // With the rectangle at x 100 and 200 wide, a touch at x 150 gives k = 0.25, which is 2 in a
    // range of 0 to 8.
    float k = r.width > 0 ? Mathf::Clamp01((t.position.x - r.x) / r.width) : 0.0f;
    float before = value_;
    setValue(minValue + k * (maxValue - minValue));
    // A finger that rests, or moves within one whole number, calls nothing; neither does setValue
    // used from other code.
    if (value_ != before) callBound(node(), target, component, method, value_);
  }
}

void Slider::draw() {
  const Rect r = screenRect();
  GuiCommand& bg = GUI::newCommand();
  bg.layer = 0;
  bg.color = tint(backgroundColor, color);
  GUI::addQuad(bg, r, {0, 0, 1, 1}, {});
  float k = normalizedValue();
  if (k > 0.0f) {
    // bg must not be touched from here on: recording another command may move the list it lives
    // in.
    GuiCommand& fill = GUI::newCommand();
    fill.layer = 0;
    fill.color = tint(fillColor, color);
    GUI::addQuad(fill, {r.x, r.y, r.width * k, r.height}, {0, 0, 1, 1}, {});
  }
}

ENGINE_REGISTER_COMPONENT(Graphic)
ENGINE_REGISTER_COMPONENT(Text)
ENGINE_REGISTER_COMPONENT(Image)
ENGINE_REGISTER_COMPONENT(Button)
ENGINE_REGISTER_COMPONENT(Slider)

}  // namespace engine

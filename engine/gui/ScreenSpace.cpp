/*
 * Draws HUD pictures and texts through the immediate-mode GUI, from each component's OnGUI. The
 * node's local position, a fraction of the screen, becomes pixels with y up, the pixel offsets are
 * added, and the result is flipped to the GUI's y-down space. While an element draws, a scope
 * guard replaces the shared GUI colours, matrix and layer, then puts them back.
 */
#include "engine/gui/ScreenSpace.h"

#include "engine/gui/Texture.h"
#include "engine/input/Input.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(GUITexture)
ENGINE_REGISTER_COMPONENT(GUIText)

namespace {

// The layout rectangle of a text: large enough for a line, placed so that `anchor` of the
// rectangle sits on the point.
Rect textRect(Vector2 guiPoint, TextAnchor anchor, int fontSize, std::size_t chars) {
  // An estimate, not a measurement: 5 characters at size 20 give 62 + 20 = 82 by 30 pixels. The
  // caller aligns the text by the same anchor, so a wrong width does not shift it.
  const float w = std::max(8.0f, fontSize * 0.62f * static_cast<float>(chars) + fontSize);
  const float h = fontSize * 1.5f;
  const int i = static_cast<int>(anchor);
  // Turns the anchor into fractions 0, 0.5 or 1 of the box: anchor 4 puts an 82 by 30 box for the
  // point (400, 240) at (359, 225).
  const float fx = (i % 3) * 0.5f;
  const float fy = (i / 3) * 0.5f;
  return {guiPoint.x - fx * w, guiPoint.y - fy * h, w, h};
}

// Screen-space elements belong to the camera's picture, not to the immediate-mode GUI: they
// draw beneath the canvas (so a panel covers them) and ignore the colour, content colour and
// matrix that immediate-mode drawing may have left behind.
class ScreenSpaceDrawing {
 public:
  // The initialisers save the old values before the body overwrites them; the destructor restores
  // them on every way out of the scope.
  explicit ScreenSpaceDrawing(const Color& tint)
      : color_(GUI::color), content_(GUI::contentColor), matrix_(GUI::matrix), layer_(GUI::layer) {
    GUI::color = tint;
    GUI::contentColor = Color::white();
    GUI::matrix = {};
    GUI::layer = -1;
  }
  ~ScreenSpaceDrawing() {
    GUI::color = color_;
    GUI::contentColor = content_;
    GUI::matrix = matrix_;
    GUI::layer = layer_;
  }
  ScreenSpaceDrawing(const ScreenSpaceDrawing&) = delete;
  ScreenSpaceDrawing& operator=(const ScreenSpaceDrawing&) = delete;

 private:
  Color color_, content_;
  GuiMatrix matrix_;
  int layer_;
};

}  // namespace

void GUITexture::describe(ClassBuilder<GUITexture>& c) {
  c.asset("texture", &GUITexture::texture, AssetType::Texture);
  c.field("color", &GUITexture::color);
  c.field("x", &GUITexture::insetX);
  c.field("y", &GUITexture::insetY);
  c.field("width", &GUITexture::insetWidth);
  c.field("height", &GUITexture::insetHeight);
}

void GUITexture::setPixelInset(const Rect& r) {
  insetX = r.x;
  insetY = r.y;
  insetWidth = r.width;
  insetHeight = r.height;
}

Vector2 GUITexture::anchorPixels() const {
  const Vector3 p = node().transform().localPosition();
  return {p.x * static_cast<float>(Input::screenWidth()), p.y * static_cast<float>(Input::screenHeight())};
}

Rect GUITexture::screenRect() const {
  const Vector2 a = anchorPixels();
  return {a.x + insetX, a.y + insetY, insetWidth, insetHeight};
}

void GUITexture::OnGUI() {
  const Rect r = screenRect();
  const float h = static_cast<float>(Input::screenHeight());
  // The GUI wants the upper edge measured from the top: a rectangle 64 high with its bottom at 10
  // on a 480 pixel screen starts at 406.
  const Rect gui{r.x, h - (r.y + r.height), r.width, r.height};
  ScreenSpaceDrawing drawing(color);
  if (texture.empty()) GUI::DrawTexture(gui, "white");
  else GUI::DrawTexture(gui, Texture::find(texture.name));
}

void GUIText::describe(ClassBuilder<GUIText>& c) {
  c.field("text", &GUIText::text);
  c.field("color", &GUIText::color);
  c.field("fontSize", &GUIText::fontSize);
  c.field("bold", &GUIText::bold);
  c.field("font", &GUIText::font);
  c.field("pixelOffset", &GUIText::pixelOffset);
  c.field("anchor", &GUIText::anchor, textAnchorNames());
}

void GUIText::OnGUI() {
  if (text.empty() || color.a <= 0.0f) return;
  const Vector3 p = node().transform().localPosition();
  const float w = static_cast<float>(Input::screenWidth());
  const float h = static_cast<float>(Input::screenHeight());
  // The offset is y up, so it is added before the flip: 0.9 of 480 plus 10 is 442, which gives 38.
  const Vector2 point{p.x * w + pixelOffset.x, h - (p.y * h + pixelOffset.y)};
  // A copy, so the changes below stay out of the shared skin.
  GUIStyle style = GUI::skin().label;
  if (fontSize > 0) style.fontSize = fontSize;
  style.bold = bold;
  style.textColor = color;
  style.alignment = anchor;
  ScreenSpaceDrawing drawing(Color::white());
  GUI::Label(textRect(point, anchor, style.fontSize, text.size()), text, style);
}

}  // namespace engine

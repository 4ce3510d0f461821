#pragma once
// The immediate-mode GUI that components use in OnGUI: labels, boxes, buttons and textures in
// pixel rectangles (origin top-left, y down, like the screen of a GUI pass), a drawing matrix for
// rotation about a pivot, and skins as named style sets. Every call records a draw command; the
// window's GUI back-end draws the frame's commands, and headless runs keep them for tests to
// read, so the GUI logic is the same with or without a window.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

struct Texture;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  bool contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  constexpr bool operator==(const Rect&) const = default;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
/// Names for designer fields: "UpperLeft" ... "LowerRight".
const std::vector<std::pair<std::string, int>>& textAnchorNames();

struct GUIStyle {
  int fontSize = 16;  ///< pixels
  bool bold = false;
  Color textColor = Color::white();
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = false;
  Color background = Color::clear();  ///< fill behind the content
  bool shadow = false;                 ///< a dark copy one pixel down-right, for text over sky
};

/// A set of styles: one per kind of control.
struct GUISkin {
  std::string name;
  GUIStyle label, box, button;
  /// A skin by name: "Default" and "HUD" are built in, others come from define(). Unknown
  /// names give the default skin.
  static const GUISkin& find(std::string_view name);
  static void define(const GUISkin& skin);
};

/// A skin defined in a scene file: on Awake it defines (or replaces) the skin of its name.
class GUISkinDefinition : public Component {
  ENGINE_COMPONENT(GUISkinDefinition)

 public:
  std::string skinName = "Custom";
  int labelFontSize = 16;  ///< pixels on an 800 x 480 screen
  Color labelColor = Color::white();
  bool labelBold = false;
  bool labelShadow = false;
  TextAnchor labelAlignment = TextAnchor::UpperLeft;
  Color boxColor{0.1f, 0.1f, 0.12f, 0.7f};
  Color buttonColor{0.2f, 0.3f, 0.4f, 0.85f};
  int buttonFontSize = 16;  ///< pixels

  static void describe(ClassBuilder<GUISkinDefinition>& c);
  void Awake() override;
};

/// A 2D affine drawing transform: p' = (a·x + b·y + tx, c·x + d·y + ty), in pixels.
struct GuiMatrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vector2 apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  GuiMatrix operator*(const GuiMatrix& o) const;
  static GuiMatrix rotation(float degrees, Vector2 pivot);
  static GuiMatrix scale(Vector2 s, Vector2 pivot);
  bool operator==(const GuiMatrix&) const = default;
};

struct GuiVertex {
  Vector2 position;  ///< pixels, after the matrix
  Vector2 uv;
};

/// What a recorded drawing is, apart from its buffers: plain values, so a recycled command is
/// reset to these defaults in one copy.
struct GuiCommandLook {
  enum class Kind { Triangles, Text };
  Kind kind = Kind::Triangles;
  /// Drawn in this order: -1 screen-space textures and texts, 0 canvas UI, 1 immediate mode.
  int layer = 1;
  Color color = Color::white();
  const Texture* texture = nullptr;  ///< null: a plain fill
  Rect rect;                         ///< Text: the layout rectangle, before the matrix
  GUIStyle style;                    ///< Text
  GuiMatrix matrix;                  ///< Text: applied to the laid-out glyphs
};

/// One recorded drawing: a triangle list (images, fills) or a text in a rectangle.
struct GuiCommand : GuiCommandLook {
  std::vector<GuiVertex> vertices;  ///< Triangles
  std::string text;                 ///< Text
};

class GUI {
 public:
  static void Label(const Rect& r, std::string_view text);
  static void Label(const Rect& r, std::string_view text, const GUIStyle& style);
  static void Box(const Rect& r, std::string_view text = {});
  /// True in the frame a touch (or the mouse, which is touch 0 on the desktop) that began
  /// inside the rectangle is lifted inside it.
  static bool Button(const Rect& r, std::string_view text);
  static void DrawTexture(const Rect& r, const Texture* texture);
  static void DrawTexture(const Rect& r, std::string_view textureName);
  /// Part of a texture: `uv` in 0..1 of the image, origin top-left.
  static void DrawTextureWithTexCoords(const Rect& r, const Texture* texture, const Rect& uv);

  /// Multiplies colours of everything drawn (default white).
  static Color color;
  /// Text colour multiplier (default white).
  static Color contentColor;
  static GuiMatrix matrix;
  /// The layer immediate-mode drawing records into (1 unless a screen-space element draws).
  static int layer;
  static void setSkin(const GUISkin* skin);
  static const GUISkin& skin();

  /// Screen size of the GUI pass, pixels (the input's screen size).
  static int screenWidth();
  static int screenHeight();

  /// This frame's commands (older frames' are dropped when a new frame records).
  static const std::vector<GuiCommand>& commands();
  /// Texts drawn this frame, in order; for tests and reports.
  static std::vector<std::string> texts();
  /// Records a command: a default one to fill in, valid until the next command is recorded. It
  /// is the same slot as last frame's command at its place, with its buffers, so a frame that
  /// draws what the last one drew allocates nothing.
  static GuiCommand& newCommand();
  /// A drawing that records the same commands from the same inputs every frame (an ad banner)
  /// can keep them: it notes where it began (`place`) and in which pass, then in the next pass,
  /// beginning at the same place, `keepLastPass` keeps its `count` commands as they are. False,
  /// and nothing kept, when that pass was not the last one or the commands are gone.
  struct Place {
    unsigned long long pass = ~0ull;
    std::size_t index = 0;
  };
  static Place place();
  static bool keepLastPass(const Place& was, std::size_t count);
  /// Drops the commands and returns the colour, matrix and skin to their defaults.
  static void reset();
  /// Starts a new pass explicitly (the back-end calls it at the start of each GUI pass).
  static void beginPass();

  /// A quad of `texture` (or a fill) with uv rectangle `uv`, through `m`.
  static void addQuad(GuiCommand& c, const Rect& r, const Rect& uv, const GuiMatrix& m);

  /// Whether draw calls build their commands' vertices (the window's GUI renderer draws them).
  /// A headless run has nothing to draw with and switches this off: the commands, their texts
  /// and the clicks are as before, only without vertices.
  static void setGeometry(bool on);
  static bool geometry();
};

/// GUI geometry off for its lifetime (a headless run), then back as it was.
class GUIGeometryOff {
 public:
  GUIGeometryOff() : was_(GUI::geometry()) { GUI::setGeometry(false); }
  ~GUIGeometryOff() { GUI::setGeometry(was_); }
  GUIGeometryOff(const GUIGeometryOff&) = delete;
  GUIGeometryOff& operator=(const GUIGeometryOff&) = delete;

 private:
  bool was_;
};

class GUIUtility {
 public:
  /// GUI::matrix = rotation(angle, pivot) * GUI::matrix.
  static void RotateAroundPivot(float degrees, Vector2 pivot);
  static void ScaleAroundPivot(Vector2 scale, Vector2 pivot);
};

}  // namespace engine

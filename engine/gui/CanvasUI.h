#pragma once
// The canvas UI of menus and panels: texts, images with a fill amount, buttons with an
// interactable switch that call a component's operation by name, and sliders. Elements are laid
// out on an 800 x 480 reference screen, scaled to the real one, each relative to the rectangle
// of the nearest ancestor element (or the screen). Input comes from touches (the mouse is touch 0
// on the desktop, scripts in headless runs), so the logic is the same with or without a window.
#include <functional>
#include <string>

#include "engine/gui/GUI.h"
#include "engine/scene/Component.h"

namespace engine {

/// Reference layout size and the scale to the real screen.
struct CanvasScaler {
  static constexpr float kReferenceWidth = 800.0f;
  static constexpr float kReferenceHeight = 480.0f;
  /// Screen pixels per reference pixel: the geometric mean of the width and height ratios.
  static float scaleFactor();
};

/// The base of every canvas element: its rectangle and colour.
class Graphic : public Component {
  ENGINE_COMPONENT(Graphic)

 public:
  /// Point of the parent rectangle the element hangs from, 0..1 each (y up).
  Vector3 anchor{0.5f, 0.5f, 0.0f};
  /// Offset of the element's pivot from the anchor, reference pixels (y up).
  Vector3 position{0.0f, 0.0f, 0.0f};
  /// Width and height, reference pixels.
  Vector3 size{160.0f, 40.0f, 0.0f};
  /// Point of the element placed at the anchor, 0..1 each (y up).
  Vector3 pivot{0.5f, 0.5f, 0.0f};
  /// Fill the parent rectangle instead (position and size ignored).
  bool stretch = false;
  Color color = Color::white();
  /// Takes touches (buttons, sliders, and images that block what lies under them).
  bool raycastTarget = true;
  /// A state tint over `color` that a Button on the node sets (pressed, disabled); not saved.
  Color stateTint = Color::white();

  static void describe(ClassBuilder<Graphic>& c);

  /// In screen pixels, origin top-left, y down (the GUI pass's coordinates).
  Rect screenRect() const;
  /// True when a touch at input position `p` (pixels, origin bottom-left) lands inside.
  bool containsTouch(Vector2 p) const;
  /// True when a touch at `p` goes to this element: the topmost visible element that takes
  /// touches there is this one or lies inside it. A panel thus blocks everything beneath it.
  bool receivesTouch(Vector2 p) const;
  /// The element drawn last (on top) among the active ones that take touches at `p`; null if none.
  static Graphic* topmostAt(Vector2 p);

  void OnGUI() override;

 protected:
  /// Records this element's drawing; the base draws nothing. An element asks for its
  /// screenRect only once it knows it draws something (an empty text, a button whose Image
  /// draws it, need none).
  virtual void draw() {}

 private:
  /// The nearest ancestor's Graphic (the rectangle this one hangs in), or null.
  const Graphic* parentGraphic() const;
  // parentGraphic's last answer, kept while no activity changed (re-parenting counts) and no
  // component came or went in the scene: the GUI pass asks for every element every frame.
  mutable const Graphic* parentGraphic_ = nullptr;
  mutable unsigned long long parentActivityAt_ = ~0ull, parentComponentsAt_ = ~0ull;
  // screenRect's last answer and what it came from: every element asks for its parent's
  // rectangle each frame, so each ancestor's was worked out again for every element under it.
  // Compared bit for bit (all floats, no padding): the same bits give the same answer.
  struct Placed {
    float W, H, parented;
    Rect parent;
    float ax, ay, px, py, sx, sy, vx, vy, stretch;
  };
  mutable Placed placedFrom_{-1, -1, 0, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  mutable Rect placed_;
};

class Text : public Graphic {
  ENGINE_COMPONENT(Text)

 public:
  using BaseComponent = Graphic;
  std::string text;
  int fontSize = 20;  ///< reference pixels
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;

  static void describe(ClassBuilder<Text>& c);

 protected:
  void draw() override;
};

class Image : public Graphic {
  ENGINE_COMPONENT(Image)

 public:
  using BaseComponent = Graphic;
  enum class TType { Simple, Filled };
  enum class TFillMethod { Horizontal, Vertical, Radial360 };

  AssetRef sprite;  ///< texture name; empty: a plain fill of `color`
  TType type = TType::Simple;
  TFillMethod fillMethod = TFillMethod::Horizontal;
  float fillAmount = 1.0f;  ///< 0..1, for Filled images
  /// Horizontal: fill from the left (false: from the right); Vertical: from the bottom;
  /// Radial360: clockwise from the top.
  bool fillOrigin = false;

  static void describe(ClassBuilder<Image>& c);

 protected:
  void draw() override;
};

/// Draws the Image on its node (if any) tinted by state; a Text below it is the label.
class Button : public Graphic {
  ENGINE_COMPONENT(Button)

 public:
  using BaseComponent = Graphic;
  bool interactable = true;
  /// The click calls `method` on `target`: on the component of class `component` if named,
  /// else as a message to every component of the node. No target: this node.
  Ref<Node> target;
  std::string component;
  std::string method;
  /// Passed to `method`: a whole number as a number, any other text as text; empty passes none.
  std::string argument;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// Code-made scenes may bind a function too; it runs after the by-name call.
  std::function<void()> onClick;

  static void describe(ClassBuilder<Button>& c);

  /// The click, as a touch would do it (scripts and tests); nothing while not interactable.
  void Press();
  int clickCount() const { return clicks_; }
  bool pressed() const { return finger_ >= 0; }

  void Update() override;
  void OnDisable() override;

 protected:
  void draw() override;

 private:
  int finger_ = -1;
  int clicks_ = 0;
  // The Image on the node, as of these counts: a component coming, going or being marked for
  // destruction changes one of them.
  Image* image_ = nullptr;
  unsigned long long imageActivityAt_ = ~0ull, imageComponentsAt_ = ~0ull;
};

class Slider : public Graphic {
  ENGINE_COMPONENT(Slider)

 public:
  using BaseComponent = Graphic;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  bool interactable = true;
  Color fillColor{0.3f, 0.75f, 0.4f, 1.0f};
  Color backgroundColor{0.1f, 0.1f, 0.1f, 0.6f};
  /// Called with the new value when a touch moves it: `method` on `target` (as for Button).
  Ref<Node> target;
  std::string component;
  std::string method;

  static void describe(ClassBuilder<Slider>& c);

  float value() const { return value_; }
  /// Clamped to the range (and rounded for whole numbers); non-finite values are refused.
  void setValue(float v);
  /// 0..1 position of the value in its range.
  float normalizedValue() const;

  void Update() override;

 protected:
  void draw() override;

 private:
  float value_ = 0.0f;
  int finger_ = -1;
};

}  // namespace engine

#pragma once
// The input state the game and the kit read, the way an engine's static input facade offers it.
// Backends (the SDL window, the headless input script, tests) write it through the setters below,
// once per frame before the physics steps; readers only use the getters.
//
// Coordinates: touch and mouse positions are screen pixels with the origin at the bottom-left
// corner and y growing upward, the way the screen-space layout measures them.
//
// Key edges: getKeyDown/getKeyUp are true for the whole frame that follows the change when read
// in a frame phase (Update, LateUpdate, GUI), and in exactly one physics step when read inside
// FixedUpdate (the first step after the change), so a release is neither lost in a frame without
// a physics step nor counted twice in a frame with two.
//
// Named axes: "Horizontal" (LeftArrow/A negative, RightArrow/D positive) and "Vertical"
// (DownArrow/S negative, UpArrow/W positive). getAxis smooths the keyboard part: it moves toward
// the held direction at 3 per second, falls back toward 0 at 3 per second, and snaps to 0 when the
// direction reverses; getAxisRaw gives -1, 0 or 1. An analogue source (a gamepad stick, a script)
// set with setAxisSource is passed through unsmoothed; the axis reads whichever of the two parts
// has the larger magnitude. Any other axis name reads its analogue source, 0 if none was set.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Vector3.h"

namespace engine {

/// The mouse wheel's clicks in this frame (up positive), as an analogue axis.
inline constexpr const char* kMouseWheelAxis = "Mouse ScrollWheel";

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       ///< pixels, origin bottom-left
  Vector2 deltaPosition;  ///< pixels moved since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Readers.
  static bool getKey(KeyCode key);
  static bool getKeyDown(KeyCode key);
  static bool getKeyUp(KeyCode key);
  static float getAxis(std::string_view name);
  static float getAxisRaw(std::string_view name);
  /// False while no key is held, when every getKey reads false: a reader of many keys a step
  /// asks this once instead of each key.
  static bool anyKeyHeld();
  /// False when getKeyDown reads false for every key now (no press is visible in this frame or
  /// physics step); true when one may be.
  static bool anyKeyDown();
  /// True while every named axis reads exactly 0 through getAxis: no key held, no analogue
  /// source, the smoothing settled at 0. It advances the smoothing clock as a getAxis would, so
  /// a reader may take the 0 instead of asking each axis and leave the same state behind.
  static bool axesAtRest();
  /// Device tilt in units of g (x right, y up, z toward the viewer); zero without a sensor.
  static Vector3 acceleration();
  static int touchCount();
  /// Touches in the order they began; an index out of range gives a default touch.
  static Touch getTouch(int index);
  static const std::vector<Touch>& touches();
  /// A named button: held while its named axis (a script, a gamepad) reads above 0.5; "Fire1",
  /// "Fire2" and "Fire3" are also the mouse buttons 0, 1 and 2.
  static bool getButton(std::string_view name);
  static Vector2 mousePosition();
  /// Buttons 0 left, 1 right, 2 middle.
  static bool getMouseButton(int button);
  static bool getMouseButtonDown(int button);
  static bool getMouseButtonUp(int button);
  static int screenWidth();
  static int screenHeight();
  /// Whether the system's mouse pointer is drawn (a game may draw its own cursor instead).
  static bool cursorVisible();
  static void setCursorVisible(bool visible);

  // Writers, for backends.
  /// Starts a frame: advances touch phases (Began/Moved become Stationary, Ended/Canceled go)
  /// and the keyboard axis smoothing. Call once per frame before feeding new events.
  static void newFrame();
  static void setKey(KeyCode key, bool down);
  /// An analogue value in -1..1 of a named axis (gamepad stick, script); 0 releases it.
  static void setAxisSource(std::string_view name, float value);
  static void setAcceleration(const Vector3& g);
  /// A new finger; a finger id already down is moved instead.
  static void beginTouch(int fingerId, Vector2 position);
  static void moveTouch(int fingerId, Vector2 position);
  /// Ends (or cancels) a finger. A touch that began in this frame keeps its Began phase for this
  /// frame and ends in the next, so a quick tap is still seen as a first contact.
  static void endTouch(int fingerId, bool canceled = false);
  /// A screen over the game (a full-screen ad) takes every finger: readers see none from now on,
  /// and later events of those fingers are ignored.
  static void takeTouches();
  /// The same for one finger (a tap on a banner).
  static void takeTouch(int fingerId);
  /// The mouse is touch 0: while the left button is held, moving the mouse moves that touch.
  static void setMousePosition(Vector2 position);
  /// The left button going down begins touch 0 at the mouse position, going up ends it.
  static void setMouseButton(int button, bool down);
  /// Refuses sizes below 1 pixel.
  static void setScreenSize(int width, int height);

  /// Everything above as bytes, and back: a replay starts from the state its recording began
  /// in. loadState refuses bytes that saveState did not write (and then changes nothing).
  static std::string saveState();
  static bool loadState(std::string_view bytes);

  /// Back to no keys, no touches, a zero accelerometer and an 800 x 480 screen.
  static void reset();
};

}  // namespace engine

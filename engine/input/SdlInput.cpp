/*
 * Drains the SDL event queue once per pump and turns each event into calls on Input: keys and pad
 * buttons through two mapping functions, pointer and finger positions through a conversion to
 * drawable pixels with y up, sticks through a dead zone. Both poll() and pumpWindowEvents() run
 * the same loop; the feed flag decides whether events go beyond the hook and the quit flag. Opened
 * gamepads live in Impl from their added event until they are removed or the backend is destroyed.
 * The wheel is summed over the loop and written after it.
 */
#include "engine/input/SdlInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/log/Log.h"

namespace engine {
namespace {

// The ranges rely on SDL and KeyCode both numbering these keys consecutively: SDLK_c is SDLK_a +
// 2, which gives KeyCode::A + 2, that is C. A key without a counterpart gives nothing and the
// caller drops it.
std::optional<KeyCode> fromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  // SDL places keypad 0 after keypad 9, so the range starts at 1 and 0 has its own case below.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_KP_0: return KeyCode::Keypad0;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
    case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
    case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_PLUS: return KeyCode::Plus;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_SEMICOLON: return KeyCode::Semicolon;
    case SDLK_QUOTE: return KeyCode::Quote;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_BACKSLASH: return KeyCode::Backslash;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    default: return std::nullopt;
  }
}

// Pad buttons become keyboard codes, so game code that reads keys needs no separate gamepad path.
std::optional<KeyCode> fromPad(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::Space;
    case SDL_CONTROLLER_BUTTON_B: return KeyCode::B;
    case SDL_CONTROLLER_BUTTON_X: return KeyCode::Home;
    case SDL_CONTROLLER_BUTTON_Y: return KeyCode::End;
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::Escape;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::UpArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::DownArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::LeftArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::RightArrow;
    // The kit's flight keys: rudder, camera, fly-by view, recovery.
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::Q;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::E;
    case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::C;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return KeyCode::V;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return KeyCode::O;
    default: return std::nullopt;
  }
}

/// Stick value with a dead zone, -1..1.
float stick(Sint16 raw) {
  // The lowest raw value, -32768, comes out slightly below -1; the clamp at the end brings it
  // back.
  float v = static_cast<float>(raw) / 32767.0f;
  constexpr float kDead = 0.15f;
  if (std::fabs(v) < kDead) return 0.0f;
  // Shifting by the dead zone and rescaling lets the value grow from 0 at the zone's edge instead
  // of jumping to 0.15: an input of 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and full deflection
  // still gives 1.
  return std::clamp((v - std::copysign(kDead, v)) / (1.0f - kDead), -1.0f, 1.0f);
}

}  // namespace

struct SdlInput::Impl {
  // Open controllers owned by the backend, keyed by instance ID because that is what the removal
  // event carries.
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  bool wheelMoved = false;  ///< the wheel axis holds a value from the previous frame
  bool cursorShown = true;  ///< what SDL was last told
};

SdlInput::SdlInput(SDL_Window* window) : impl_(std::make_unique<Impl>()), window_(window) {
  // A failure is only logged, since keyboard, mouse and window events work without these
  // subsystems.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0)
    Log::warning(std::string("input: no gamepad support: ") + SDL_GetError());
}

SdlInput::~SdlInput() {
  // The pads must be closed before the subsystem they belong to shuts down.
  for (auto& [id, pad] : impl_->pads) SDL_GameControllerClose(pad);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

int SdlInput::gamepads() const { return static_cast<int>(impl_->pads.size()); }

void SdlInput::pump(bool feed) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  // A zero size is not passed on, so the last usable one stays in force. When feeding, the size is
  // written at every poll, otherwise only when it differs.
  if (w > 0 && h > 0 && (feed || w != Input::screenWidth() || h != Input::screenHeight())) Input::setScreenSize(w, h);
  // Mouse and window coordinates are in window points; the screen is in drawable pixels.
  float sx = ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? static_cast<float>(h) / static_cast<float>(wh) : 1.0f;
  // SDL counts y down from the top, the engine up from the bottom. In a window 400 points high
  // drawn at 800 pixels sy is 2, so a y of 100 becomes 800 - 200 = 600.
  auto pointer = [&](int x, int y) { return Vector2{static_cast<float>(x) * sx, static_cast<float>(h) - static_cast<float>(y) * sy}; };
  // Finger positions arrive as fractions of the window, 0 to 1, so they scale by the drawable size
  // directly, without sx and sy.
  auto finger = [&](float nx, float ny) { return Vector2{nx * static_cast<float>(w), static_cast<float>(h) - ny * static_cast<float>(h)}; };

  // The wheel axis reads the clicks of this frame only.
  float wheel = 0.0f;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (onEvent) onEvent(e);
    if (e.type == SDL_QUIT) quit_ = true;
    // The event has still been taken off the queue, so unfed input is discarded and does not turn
    // up in a later poll.
    if (!feed) continue;
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // A repeat brings no change of state: the key is already down.
        if (e.key.repeat) break;
        if (auto k = fromSdl(e.key.keysym.sym)) Input::setKey(*k, e.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEMOTION:
        // SDL can also report touches as mouse events. The finger cases below deliver those
        // touches, so the copies are dropped here and for the buttons.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::setMousePosition(pointer(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Other buttons give -1: they still move the pointer but press nothing.
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        Vector2 p = pointer(e.button.x, e.button.y);
        // The position must be set before the button, since the left button begins a touch and
        // that touch should start where the click was.
        Input::setMousePosition(p);
        if (b >= 0) Input::setMouseButton(b, down);  // the left button is touch 0 there
        break;
      }
      case SDL_MOUSEWHEEL:
        // A flipped wheel reports the opposite sign, which is undone here. Several wheel events in
        // one poll add up.
        wheel += static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        break;
      // The added 1 keeps finger 0 apart from touch 0, the mouse's: fingerId 5 becomes touch 6.
      // Motion and release must use the same formula, or they would address another touch than the
      // one begun.
      case SDL_FINGERDOWN: Input::beginTouch(1 + static_cast<int>(e.tfinger.fingerId % 1000), finger(e.tfinger.x, e.tfinger.y)); break;
      case SDL_FINGERMOTION: Input::moveTouch(1 + static_cast<int>(e.tfinger.fingerId % 1000), finger(e.tfinger.x, e.tfinger.y)); break;
      case SDL_FINGERUP: Input::endTouch(1 + static_cast<int>(e.tfinger.fingerId % 1000)); break;
      case SDL_CONTROLLERDEVICEADDED:
        // In this event the field is a device index, not an instance ID, so the ID is fetched from
        // the opened pad. SDL also sends the event for pads already connected at the start, so no
        // separate scan is needed.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          impl_->pads[id] = pad;
          // Sensors are off by default; without this call no sensor updates would arrive.
          if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL)) SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE);
          Log::info(std::string("input: gamepad \"") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?") + "\"");
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = impl_->pads.find(e.cdevice.which); it != impl_->pads.end()) {
          SDL_GameControllerClose(it->second);
          impl_->pads.erase(it);
          // A removed pad sends no more motion events, so a stick held at that moment would
          // otherwise leave its last value on the axes.
          Input::setAxisSource("Horizontal", 0.0f);
          Input::setAxisSource("Vertical", 0.0f);
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) Input::setAxisSource("Horizontal", stick(e.caxis.value));
        // SDL's stick y is positive downward; the sign change makes up positive.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) Input::setAxisSource("Vertical", -stick(e.caxis.value));
        // Triggers hold the kit's throttle keys (right: more, left: less).
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) Input::setKey(KeyCode::R, e.caxis.value > 16000);
        // A trigger runs from 0 to 32767, so its key goes down a little short of half way.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) Input::setKey(KeyCode::T, e.caxis.value > 16000);
        // The right stick points as the mouse does (looking around), from the screen's middle.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) {
          SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.caxis.which);
          if (!pad) break;
          // The event carries one axis only. Both are read from the pad, so that a change in x
          // keeps the current y.
          const float x = stick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
          const float y = -stick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
          // Maps -1..1 onto the whole screen: a centred stick gives the middle, and x = 0.5 on a
          // width of 800 gives 0.75 * 800 = 600.
          Input::setMousePosition({(0.5f + 0.5f * x) * static_cast<float>(w), (0.5f + 0.5f * y) * static_cast<float>(h)});
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (auto k = fromPad(e.cbutton.button)) Input::setKey(*k, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERSENSORUPDATE:
        if (e.csensor.sensor == SDL_SENSOR_ACCEL) {
          // m/s² in the pad's frame (x right, y up, z toward the player) to units of g.
          constexpr float kG = 9.80665f;
          // The reading includes gravity, so a pad at rest gives a vector of length about 1.
          Input::setAcceleration({e.csensor.data[0] / kG, e.csensor.data[1] / kG, e.csensor.data[2] / kG});
        }
        break;
      default: break;
    }
  }
  // This runs without feed too, so the cursor also follows the game while a script supplies the
  // input.
  if (Input::cursorVisible() != impl_->cursorShown) {
    impl_->cursorShown = Input::cursorVisible();
    SDL_ShowCursor(impl_->cursorShown ? SDL_ENABLE : SDL_DISABLE);
  }
  // After the wheel stops, one more write puts the axis back to 0, then writing ceases: two clicks
  // give 2, the next poll 0, and later polls write nothing until it turns again.
  if (feed && (wheel != 0.0f || impl_->wheelMoved)) {
    Input::setAxisSource(kMouseWheelAxis, wheel);
    impl_->wheelMoved = wheel != 0.0f;
  }
}

}  // namespace engine

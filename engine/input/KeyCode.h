#pragma once
// Key codes of the keyboard, named as scripts and designer settings spell them.
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

namespace engine {

enum class KeyCode {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod, KeypadEnter,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Home, End, PageUp, PageDown, Insert, Delete,
  Space, Return, Escape, Backspace, Tab,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Plus, Minus, Equals, Comma, Period, Slash, Semicolon, Quote, LeftBracket, RightBracket, Backslash, BackQuote,
  Count
};

constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

/// "Home", "A", "Alpha1", "KeypadPlus", ...; "None" for an out-of-range code.
std::string_view keyCodeName(KeyCode key);
/// The code of a name as keyCodeName spells it (case-sensitive); nothing for an unknown name.
std::optional<KeyCode> keyCodeFromName(std::string_view name);
/// Every key's name and code, for an enumeration field of a component's table.
std::vector<std::pair<std::string, int>> keyCodeNameTable();

}  // namespace engine

/*
 * Translates between key codes and their spelled names through one table indexed by the code's
 * integer value, so both directions and the list for enumeration fields share the same spelling.
 */
#include "engine/input/KeyCode.h"

#include <iterator>

namespace engine {
namespace {
// Entries must follow the order of the KeyCode enumerators, since the index is the code:
// KeyCode::A is 1 and kNames[1] is "A". The assertion below compares only the counts, so two
// swapped names would still compile.
constexpr std::string_view kNames[] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPlus", "KeypadMinus", "KeypadMultiply", "KeypadDivide", "KeypadPeriod", "KeypadEnter",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Home", "End", "PageUp", "PageDown", "Insert", "Delete",
    "Space", "Return", "Escape", "Backspace", "Tab",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Plus", "Minus", "Equals", "Comma", "Period", "Slash", "Semicolon", "Quote", "LeftBracket", "RightBracket",
    "Backslash", "BackQuote",
};
static_assert(std::size(kNames) == kKeyCodeCount, "one name per key code");
}  // namespace

std::string_view keyCodeName(KeyCode key) {
  int i = static_cast<int>(key);
  // Count is out of range here, as a negative value is.
  return (i >= 0 && i < kKeyCodeCount) ? kNames[i] : kNames[0];
}

std::optional<KeyCode> keyCodeFromName(std::string_view name) {
  // "None" is a known name too and yields KeyCode::None, not an empty optional.
  for (int i = 0; i < kKeyCodeCount; ++i)
    if (kNames[i] == name) return static_cast<KeyCode>(i);
  return std::nullopt;
}

std::vector<std::pair<std::string, int>> keyCodeNameTable() {
  std::vector<std::pair<std::string, int>> v;
  for (int i = 0; i < kKeyCodeCount; ++i) v.emplace_back(std::string(keyCodeName(static_cast<KeyCode>(i))), i);
  return v;
}

}  // namespace engine

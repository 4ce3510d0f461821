#pragma once
// Reads a JSON text into a document in one pass, in time linear in its length: every file the
// program reads (scenes, prefabs, aircraft, the build list, input scripts) goes through here, so
// a key written twice, a number beyond a double or nesting deeper than any file needs is refused
// the same way everywhere, with the place it stood.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

struct JsonReadError {
  /// "line 3, column 7" for text that is not JSON, else the JSON pointer ("" for the top).
  std::string where;
  std::string reason;
  /// `where`, or "(top)" for the empty pointer.
  std::string place() const { return where.empty() ? std::string("(top)") : where; }
  std::string message() const { return place() + ": " + reason; }
};

class JsonReader {
 public:
  /// Arrays and objects nested deeper than this are refused (nothing we read comes close).
  static constexpr int kMaxDepth = 512;

  /// False with `error` for text that is not JSON, a key written twice in one object, a number
  /// too large for a double, or nesting beyond kMaxDepth.
  static bool parse(std::string_view text, nlohmann::json& out, JsonReadError& error);

  /// The whole file as text; false with `why` ("cannot be read", "larger than N MB") when it
  /// is missing, unreadable or beyond `maxBytes`, which is checked before anything is read.
  static bool readText(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& text, std::string& why);

  /// A key as one token of a JSON pointer ("~" and "/" escaped).
  static std::string pointerToken(std::string_view key);

  /// readText, then parse; `error` is "FILE: reason" or "FILE: /pointer: reason".
  static bool readFile(const std::string& file, std::uintmax_t maxBytes, nlohmann::json& out, std::string& error);
};

}  // namespace engine

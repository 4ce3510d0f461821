#pragma once
// Links opened with the system's handler (mail, store pages, a folder), SDL's URL opener in window
// mode. Every part of an address is encoded before it leaves the game, and only the schemes the
// game uses are opened. Headless runs and tests open nothing: the links are recorded.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SystemLinks {
 public:
  /// Percent-encodes every byte but the unreserved ones (letters, digits, "-._~") and `keep`;
  /// UTF-8 text is encoded byte by byte.
  static std::string percentEncode(std::string_view text, std::string_view keep = {});
  /// "mailto:" + address + "?subject=" + subject + "&body=" + body, each part encoded.
  static std::string mailto(std::string_view address, std::string_view subject, std::string_view body);
  /// A link as a designer or a settings file gives it, made safe to hand on: spaces, quotes,
  /// angle brackets, control characters and non-ASCII bytes are encoded; the URL's own
  /// punctuation and existing %XX stay. Empty when the scheme is not http, https, mailto,
  /// market or file.
  static std::string encodeLink(std::string_view address);

  /// Opens an address; false with `error` when it is refused or the handler fails.
  static bool open(std::string_view address, std::string* error = nullptr);
  /// On in window mode: hand links to the system. Off (the default): only record them.
  static void setSystemHandler(bool on);
  /// The links opened (or recorded) in this run, encoded, oldest first.
  static const std::vector<std::string>& opened();
  static void reset();
};

}  // namespace engine

#pragma once
// The share sheet of the desktop: a shared picture is saved in the data folder, its text goes on
// the clipboard and the folder is opened, so the player can pass both on. Nothing is sent.
#include <string>

namespace engine {

class ShareSheet {
 public:
  struct Result {
    bool ok = false;
    std::string savedTo;  ///< the saved picture
    std::string message;  ///< for the player: where it went, or why it failed
  };
  /// Shares the PNG at `file` with `title` and `text`.
  static Result share(const std::string& file, const std::string& title, const std::string& text);
  /// The text last put on the clipboard (headless runs have no clipboard).
  static const std::string& clipboard();
  static void reset();
};

}  // namespace engine

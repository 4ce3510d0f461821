#pragma once
// Where the game's data lives, and the one safe way to turn a name from a content file into a
// path inside it.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class ContentFolder {
 public:
  /// Picks the folder: `explicitDir` (--content-dir) if given, else AIRBORNE_CONTENT_DIR, else
  /// ../../content from the executable's folder, else the source tree's content folder. A folder
  /// counts only if it holds build.json. False with `error` saying where it looked.
  static bool select(const std::string& explicitDir, std::string& error);
  /// Empty until selected.
  static const std::filesystem::path& current();
  static void setCurrent(const std::filesystem::path& dir);

  /// `relative` is a "/"-separated path of plain names (letters, digits, " ", "_", "-", "."; no
  /// name starting with "."); false with `error` for anything else, so nothing leaves `root`.
  static bool resolve(const std::filesystem::path& root, std::string_view relative, std::filesystem::path& out,
                      std::string& error);
  /// `name` is a plain name as above (no "/").
  static bool isPlainName(std::string_view name);
  /// Plain names joined by "/", as `resolve` takes them: what an asset reference may hold.
  static bool isAssetName(std::string_view name);
  /// The path as messages show it: relative to the content folder when inside it.
  static std::string displayName(const std::filesystem::path& file, const std::filesystem::path& root);

  static void resetStatics();
};

}  // namespace engine

/*
 * Finds the folder that holds the game data and keeps its path in one process-wide variable shared
 * by select, current, setCurrent and resetStatics. select tries its sources in order and stores
 * the first folder that holds build.json. resolve needs no selected folder: it takes its root as
 * an argument, judges the name as text without touching the disk, and serves isAssetName too.
 */
#include "engine/content/ContentFolder.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace engine {
namespace {
std::filesystem::path& currentDir() {
  static std::filesystem::path dir;
  return dir;
}

bool holdsBuildList(const std::filesystem::path& dir) {
  // The error_code overload makes a missing folder or a refused lookup read as false instead of
  // throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(dir / "build.json", ec);
}
}  // namespace

bool ContentFolder::select(const std::string& explicitDir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto take = [&](const fs::path& dir) {
    // Links and ".." are resolved once here, so later comparisons see one spelling. If that fails,
    // the path is kept as given.
    fs::path canon = fs::weakly_canonical(dir, ec);
    currentDir() = ec ? dir : canon;
    return true;
  };
  if (!explicitDir.empty()) {
    if (holdsBuildList(explicitDir)) return take(explicitDir);
    // A folder named explicitly but lacking build.json is an error, with no fall-through, so a
    // mistyped path cannot quietly load other content.
    error = "content folder \"" + explicitDir + "\" (--content-dir) has no build.json";
    return false;
  }
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("AIRBORNE_CONTENT_DIR"); env && *env) {
    if (holdsBuildList(env)) return take(env);
    error = std::string("content folder \"") + env + "\" (AIRBORNE_CONTENT_DIR) has no build.json";
    return false;
  }
  std::vector<fs::path> tried;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An executable /a/build/bin/game gives /a/build/bin/../../content, which is /a/content.
  if (!ec) tried.push_back(exe.parent_path() / ".." / ".." / "content");
#ifdef AIRBORNE_CONTENT_FALLBACK_DIR
  tried.emplace_back(AIRBORNE_CONTENT_FALLBACK_DIR);
#endif
  for (const fs::path& p : tried)
    if (holdsBuildList(p)) return take(p);
  error = "content folder not found (looked in";
  for (std::size_t i = 0; i < tried.size(); ++i) error += (i ? ", " : " ") + tried[i].lexically_normal().string();
  error += "); give it with --content-dir DIR or AIRBORNE_CONTENT_DIR";
  return false;
}

const std::filesystem::path& ContentFolder::current() { return currentDir(); }
void ContentFolder::setCurrent(const std::filesystem::path& dir) { currentDir() = dir; }
void ContentFolder::resetStatics() { currentDir().clear(); }

bool ContentFolder::isPlainName(std::string_view name) {
  // Refusing a leading "." also refuses "." and "..", which is what keeps resolve from climbing
  // out of its root.
  if (name.empty() || name.size() > 200 || name.front() == '.' || name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.' || c == ' ';
    if (!ok) return false;
  }
  return true;
}

bool ContentFolder::isAssetName(std::string_view name) {
  std::filesystem::path ignored;
  std::string error;
  return resolve({}, name, ignored, error);
}

bool ContentFolder::resolve(const std::filesystem::path& root, std::string_view relative, std::filesystem::path& out,
                            std::string& error) {
  if (relative.empty()) {
    error = "an empty file name";
    return false;
  }
  std::filesystem::path p = root;
  std::size_t from = 0;
  for (;;) {
    // A leading, doubled or trailing "/" yields an empty part, which isPlainName refuses, so "/a",
    // "a//b" and "a/" all fail.
    std::size_t at = relative.find('/', from);
    std::string_view part = relative.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
    if (!isPlainName(part)) {
      error = "\"" + std::string(relative) +
              "\" is not a file name inside the content folder (plain names joined by \"/\", none starting with \".\")";
      return false;
    }
    p /= std::string(part);
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  // Written only on success; a refused name leaves `out` as it was.
  out = p;
  return true;
}

std::string ContentFolder::displayName(const std::filesystem::path& file, const std::filesystem::path& root) {
  if (!root.empty()) {
    // Compared as text: with root /c, /c/scenes/a.json shows as scenes/a.json, while /d/x becomes
    // ../d/x and is shown in full.
    std::filesystem::path rel = file.lexically_normal().lexically_relative(root.lexically_normal());
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
  }
  return file.generic_string();
}

}  // namespace engine

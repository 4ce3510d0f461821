/*
 * Copies the picture into the data folder, keeps title and text as one string for the clipboard,
 * then opens the folder through SystemLinks. A missing folder or a failed copy ends the share
 * early, with the earlier clipboard text untouched; clipboard or link trouble does not.
 */
#include "engine/platform/ShareSheet.h"

#include <SDL2/SDL.h>

#include <filesystem>

#include "engine/log/Log.h"
#include "engine/platform/SystemLinks.h"
#include "engine/prefs/Prefs.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string gClipboard;
}

ShareSheet::Result ShareSheet::share(const std::string& file, const std::string& title, const std::string& text) {
  Result r;
  std::string dirError;
  const fs::path dir = Prefs::dataDir(&dirError);
  if (dir.empty()) {
    r.message = "Share failed: no data folder (" + dirError + ")";
    return r;
  }
  const fs::path target = dir / fs::path(file).filename();
  std::error_code ec;
  fs::create_directories(dir, ec);
  // A picture already in the data folder is its own target, and copy_file reports an error when
  // source and target are the same file.
  if (!ec && fs::absolute(file, ec) != fs::absolute(target, ec))
    fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    r.message = "Share failed: cannot write " + target.string() + ": " + ec.message();
    Log::warning("share: " + r.message);
    return r;
  }
  gClipboard = title + ": " + text;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(gClipboard.c_str()) != 0)
    Log::warning(std::string("share: the clipboard is not available: ") + SDL_GetError());
  SystemLinks::open("file://" + SystemLinks::percentEncode(dir.string(), "/"));
  r.ok = true;
  r.savedTo = target.string();
  r.message = "Picture saved to " + target.string() + "; the text is on the clipboard";
  Log::info("share: " + r.message);
  return r;
}

const std::string& ShareSheet::clipboard() { return gClipboard; }
void ShareSheet::reset() { gClipboard.clear(); }

}  // namespace engine

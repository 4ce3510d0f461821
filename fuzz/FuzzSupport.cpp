/*
 * Prepares the process once, then clears class-wide state after each input so that many inputs can
 * share one process.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <string>

#include "engine/content/ContentFolder.h"
#include "engine/content/LayerNames.h"
#include "engine/content/SceneFiles.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "kit/controls/GPivot.h"
#include "kit/core/GAircraft.h"

namespace fuzz {

std::filesystem::path contentRoot() { return std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content"; }

void setUp() {
  // The flag is set before the work starts, so a folder selection that fails is not tried again
  // for the next input.
  static bool done = false;
  if (done) return;
  done = true;
  engine::Log::setEcho(false);
  // The process id keeps fuzz processes that run side by side in separate stores.
  engine::Prefs::setDataDir(std::filesystem::temp_directory_path() / ("airborne-fuzz-" + std::to_string(::getpid())));
  std::string error;
  engine::ContentFolder::select(contentRoot().string(), error);
}

void tearDown() {
  engine::Log::clear();
  engine::SceneFiles::resetStatics();
  engine::LayerNames::resetStatics();
  kit::GAircraft::resetStatics();
  kit::GPivot::resetAnyPivots();
}

}  // namespace fuzz

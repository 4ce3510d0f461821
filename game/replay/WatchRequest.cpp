#include "game/replay/WatchRequest.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/flow/MainMenu.h"
#include "game/replay/ReplayRecorder.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ReplayButtons)

namespace {
std::filesystem::path levelRun(const engine::Scene& s, bool best) {
  const std::filesystem::path folder = replayFolder();
  if (folder.empty()) return {};
  return best ? bestRunFile(folder, s.name(), MainMenu::CurrentLevel) : lastRunFile(folder, s.name(), MainMenu::CurrentLevel);
}

bool kept(const std::filesystem::path& f) {
  std::error_code ec;
  return !f.empty() && std::filesystem::is_regular_file(f, ec);
}
}  // namespace

void ReplayButtons::describe(engine::ClassBuilder<ReplayButtons>& c) {
  c.field("watchLastButtons", &ReplayButtons::watchLastButtons);
  c.field("watchBestButton", &ReplayButtons::watchBestButton);
  c.method("WatchReplay", &ReplayButtons::WatchReplay);
  c.method("WatchBest", &ReplayButtons::WatchBest);
}

// Only while a panel is up, and only a few times a second: a look at the folder per frame is not
// worth it, and the last run is written the frame the level ends.
void ReplayButtons::Update() {
  if (++frame_ % 10 != 0) return;
  auto offer = [&](const engine::Ref<engine::Node>& b, bool best) {
    if (b && b->parent() && b->parent()->activeInHierarchy()) b->setActive(kept(levelRun(scene(), best)));
  };
  for (const auto& b : watchLastButtons) offer(b, false);
  offer(watchBestButton, true);
}

void ReplayButtons::WatchReplay() {
  if (auto f = levelRun(scene(), false); kept(f)) WatchRequest::ask(f);
}

void ReplayButtons::WatchBest() {
  if (auto f = levelRun(scene(), true); kept(f)) WatchRequest::ask(f);
}

}  // namespace game

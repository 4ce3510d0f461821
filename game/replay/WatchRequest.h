#pragma once
// A level's panels ask to watch a recorded run; the window takes the request between frames (a
// replay replaces the scene, the store and the input, which nothing inside a frame may do).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class WatchRequest {
 public:
  static void ask(std::filesystem::path file) { pending() = std::move(file); }
  /// The file asked for since the last take, if any.
  static std::optional<std::filesystem::path> take() {
    std::optional<std::filesystem::path> f = std::move(pending());
    pending().reset();
    return f;
  }

 private:
  static std::optional<std::filesystem::path>& pending() {
    static std::optional<std::filesystem::path> p;
    return p;
  }
};

/// On the level's HUD: the panels' replay buttons. "WatchReplay" asks for the level's last run
/// (the one just finished), "WatchBest" for its best; a button whose run is not kept hides itself.
/// `bestDifference` shows the time against the best run once the level is won.
class ReplayButtons : public engine::Component {
  ENGINE_COMPONENT(ReplayButtons)

 public:
  std::vector<engine::Ref<engine::Node>> watchLastButtons;  ///< on the result panels
  engine::Ref<engine::Node> watchBestButton;  ///< on the pause panel

  static void describe(engine::ClassBuilder<ReplayButtons>& c);
  void Update() override;
  void WatchReplay();
  void WatchBest();

 private:
  int frame_ = 0;
};

}  // namespace game

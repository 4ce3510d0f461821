#pragma once
// The best run of the level, raced against: a translucent copy of its plane flies its stored path
// by the level's time, the HUD says at each target passed how far ahead or behind the best run
// the player is, and the won panel says how this run compares with the best. Purely to look at:
// it changes nothing the level's flight depends on, so runs with and without it are the same.
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "game/replay/ReplayFile.h"

namespace engine {
class Text;
}

namespace game {

class GhostRun : public engine::Component {
  ENGINE_COMPONENT(GhostRun)

 public:
  engine::Ref<engine::Text> splitText;  ///< the HUD line under the clock
  engine::Ref<engine::Text> bestText;   ///< on the won panel
  engine::Ref<engine::Text> failBestText;  ///< on the fail panel
  float splitSeconds = 3.0f;            ///< s a split stays on the HUD

  static void describe(engine::ClassBuilder<GhostRun>& c);

  void Awake() override;
  void Start() override;
  void Update() override;

  /// Loads a best run to race (the level's own from the data folder at Start); null clears.
  void race(std::shared_ptr<const ReplayFile> best);
  const ReplayFile* best() const { return best_.get(); }
  engine::Node* ghost() const { return ghost_; }
  /// s of level time, counted as the recorder counts it.
  double levelTime() const;
  /// "+1.24 s" behind, "-0.50 s" ahead.
  static std::string difference(double seconds);

 private:
  void buildGhost();
  std::shared_ptr<const ReplayFile> best_;
  engine::Node* ghost_ = nullptr;
  double start_ = 0.0;
  int targets_ = 0;
  float splitUntil_ = -1.0f;
  bool decided_ = false;
};

}  // namespace game

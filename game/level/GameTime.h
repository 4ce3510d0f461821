#pragma once
// The optional level clock: a per-level limit that counts down in frame time (so it stands still
// while the game is paused), warns through the HUD in the last ten seconds and, at zero, offers
// extra time once until a reward re-arms it.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Text;
}

namespace game {

class GameTime : public engine::Component {
  ENGINE_COMPONENT(GameTime)

 public:
  bool timeLimit = false;
  engine::Ref<engine::Node> TimeDownMenu;
  engine::Ref<engine::Text> _text;
  std::vector<float> mins;  ///< per level: minutes of the limit
  std::vector<float> secs;  ///< per level: seconds of the limit
  /// The levels (0-based) that have a clock when `timeLimit` is on; empty: every level.
  std::vector<int> levelsWithClock;
  float minutes = 0.0f;
  float seconds = 59.0f;
  bool GameOverFlag = false;

  static void describe(engine::ClassBuilder<GameTime>& c);

  void Start() override;
  void Update() override;

  /// One clock step of the frame's duration.
  void TimeDown();
  void TimeFailed();
  std::string ReadCurrentTIme() const;
  /// What the clock shows now ("" before its first redraw).
  const std::string& shownText() const { return shown_; }

  /// MM:SS with both parts at least two digits; a clock run past zero shows 00.
  static std::string format(float minutes, float seconds);

 private:
  void show(std::string text);
  /// show(format(minutes, seconds)) without building the text when it reads as before.
  void showTime(float minutes, float seconds);
  std::string shown_;
};

}  // namespace game

#pragma once
// The level's director: shows the selected plane and the current level's content, keeps the coin
// and checkpoint counters, turns completion, failure and time-out into the result panels, stores
// the unlocked level, and offers extra time for a rewarded video.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Text;
}

namespace game {

class GameLogic;

class GameManager : public engine::Component {
  ENGINE_COMPONENT(GameManager)

 public:
  engine::Ref<engine::Node> completePanel;
  engine::Ref<engine::Node> failPanel;
  engine::Ref<engine::Node> RewardedPanel;
  engine::Ref<engine::Node> ControlZanth;
  std::vector<engine::Ref<engine::Node>> Level;
  std::vector<engine::Ref<engine::Node>> AirPlanes;
  std::vector<engine::Ref<engine::Node>> LandingArea;
  engine::Ref<engine::Node> Arrow;
  engine::Ref<engine::Node> Checkpoint;
  engine::Ref<engine::Text> RemainingCoins;
  engine::Ref<engine::Text> CheckPointCounter;
  /// The fail panel's line that says why the level failed.
  engine::Ref<engine::Text> FailReason;

  std::vector<engine::Ref<engine::Node>> checkPoint;  ///< the current level's chain; entry 0 is its root
  int checkpointIndex = 1;
  /// Checkpoints and rings passed in this attempt (a replay's split times).
  int targetsPassed = 0;
  engine::Ref<engine::Node> airplane;
  int Coins = 0;
  engine::Ref<GameLogic> gameLogic;
  std::string RemainingCoinsText;     ///< what the coin display shows (also without its text)
  std::string CheckPointCounterText;  ///< what the checkpoint counter shows

  static void describe(engine::ClassBuilder<GameManager>& c);

  /// The live GameManager of the loaded scene, looked up on every call; null if none.
  static GameManager* Instance();
  static void resetStatics();

  void Awake() override;
  void Start() override;
  void Update() override;

  /// True once the completion panel is up: the level is won and stays won.
  bool isComplete() const;

  void Completed();
  void Failed();
  /// Failed, saying why ("You crashed."); the first reason of an attempt is the one shown.
  void failWith(const std::string& reason);
  /// The reason the fail panel will give, unless one was given already in this attempt.
  void setFailReason(const std::string& reason);
  const std::string& failReason() const { return failReason_; }
  void GameComplete();
  void GameOver();
  void LandingPoint();
  void ShowRewardedPanel();
  void RewardedYes();
  void RewardedNo();
  void RewardUser();
  void Next();
  void GamePromoOne();
  void GamePromoTwo();

 private:
  std::string failReason_;
  static GameManager* instance;
};

/// Pays 850 coins once, when its node is first activated (placed on the completion panel).
class RewardLevelComplete : public engine::Component {
  ENGINE_COMPONENT(RewardLevelComplete)
 public:
  void Start() override;
};

/// Pays 100 coins once, when its node is first activated.
class TestFlightReward : public engine::Component {
  ENGINE_COMPONENT(TestFlightReward)
 public:
  void Start() override;
};

}  // namespace game

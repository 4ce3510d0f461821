#pragma once
// Every key the game keeps in the preference store, spelled once. An absent key reads 0 or "".
#include <array>
#include <string_view>

namespace game {

namespace PrefKeys {
inline constexpr std::string_view kGameMode = "GameMode";  ///< text: a GameModes value
inline constexpr std::string_view kMissionLevels = "MissionLevels";
inline constexpr std::string_view kMountainLevels = "MountainLevels";
inline constexpr std::string_view kStromLevels = "StromLevels";
inline constexpr std::string_view kAirShowLevels = "AirShowLevels";
inline constexpr std::string_view kPlaneDamageLevels = "PlaneDamageLevels";
inline constexpr std::string_view kTestFlightLevels = "TestFlightLevels";
inline constexpr std::string_view kCoins = "coins";
inline constexpr std::string_view kOnetime = "Onetime";  ///< 0 until the starting coins were granted, then 10
inline constexpr std::string_view kSelectedCar = "SelectedCar";  ///< plane 0..7
inline constexpr std::array<std::string_view, 8> kCar = {"", "Car1", "Car2", "Car3", "Car4", "Car5", "Car6", "Car7"};  ///< owned flags; plane 0 has none
inline constexpr std::string_view kNextLevelPlay = "nextlevelplay";
inline constexpr std::string_view kRewardType = "RewardType";  ///< text: a RewardTypes value
inline constexpr std::string_view kRateUs = "RateUs";
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kTiltAR = "TiltAR";
inline constexpr std::string_view kToturial = "Toturial";
inline constexpr std::string_view kToturial1 = "Toturial1";
inline constexpr std::string_view kLevelNo = "LevelNo";
inline constexpr std::string_view kLevelStar = "LevelStar";  ///< text: 20 star counts joined by ":"
inline constexpr std::string_view kCurrentEnvironmentNum = "CurrentEnvironmentNum";
/// Highest level reached per environment 0..4.
inline constexpr std::array<std::string_view, 5> kMaxLevel = {"MaxLevel", "MaxLevel1", "MaxLevel2", "MaxLevel3", "MaxLevel4"};
}  // namespace PrefKeys

/// Every key with its stored type: texts or 32-bit integers.
struct PrefKeyInfo {
  std::string_view key;
  bool text;
};
inline constexpr std::array<PrefKeyInfo, 32> kAllPrefKeys = {{
    {PrefKeys::kGameMode, true}, {PrefKeys::kMissionLevels, false}, {PrefKeys::kMountainLevels, false},
    {PrefKeys::kStromLevels, false}, {PrefKeys::kAirShowLevels, false}, {PrefKeys::kPlaneDamageLevels, false},
    {PrefKeys::kTestFlightLevels, false}, {PrefKeys::kCoins, false}, {PrefKeys::kOnetime, false},
    {PrefKeys::kSelectedCar, false}, {PrefKeys::kCar[1], false}, {PrefKeys::kCar[2], false}, {PrefKeys::kCar[3], false},
    {PrefKeys::kCar[4], false}, {PrefKeys::kCar[5], false}, {PrefKeys::kCar[6], false}, {PrefKeys::kCar[7], false},
    {PrefKeys::kNextLevelPlay, false}, {PrefKeys::kRewardType, true}, {PrefKeys::kRateUs, false},
    {PrefKeys::kSound, false}, {PrefKeys::kTiltAR, false}, {PrefKeys::kToturial, false}, {PrefKeys::kToturial1, false},
    {PrefKeys::kLevelNo, false}, {PrefKeys::kLevelStar, true}, {PrefKeys::kCurrentEnvironmentNum, false},
    {PrefKeys::kMaxLevel[0], false}, {PrefKeys::kMaxLevel[1], false}, {PrefKeys::kMaxLevel[2], false},
    {PrefKeys::kMaxLevel[3], false}, {PrefKeys::kMaxLevel[4], false},
}};

constexpr const PrefKeyInfo* findPrefKey(std::string_view key) {
  for (const PrefKeyInfo& k : kAllPrefKeys)
    if (k.key == key) return &k;
  return nullptr;
}

namespace RewardTypes {
inline constexpr std::string_view kTimeIncrease = "TimeIncrease";  ///< 20 more seconds on the level clock
inline constexpr std::string_view kCoinReward = "CoinReward";      ///< 1000 coins
}  // namespace RewardTypes

/// A game mode: its "GameMode" value, its progress key and the scene that holds its levels.
struct GameModeInfo {
  std::string_view mode;
  std::string_view progressKey;
  std::string_view levelScene;
};

namespace GameModes {
inline constexpr std::string_view kMissions = "MissionMod";
inline constexpr std::string_view kMountain = "Mountain";
inline constexpr std::string_view kStorm = "Strom";
inline constexpr std::string_view kAirShow = "AirShow";
inline constexpr std::string_view kPlaneDamage = "PlaneDamage";
inline constexpr std::string_view kTestFlight = "TestFlight";

inline constexpr std::array<GameModeInfo, 6> kAll = {{
    {kMissions, PrefKeys::kMissionLevels, "Mission"},
    {kMountain, PrefKeys::kMountainLevels, "Mountain"},
    {kStorm, PrefKeys::kStromLevels, "Strom"},
    {kAirShow, PrefKeys::kAirShowLevels, "AirShow"},
    {kPlaneDamage, PrefKeys::kPlaneDamageLevels, "PlaneDamage"},
    {kTestFlight, PrefKeys::kTestFlightLevels, "TestFligh"},
}};

/// Null for a value that is not one of the six modes.
constexpr const GameModeInfo* find(std::string_view mode) {
  for (const GameModeInfo& m : kAll)
    if (m.mode == mode) return &m;
  return nullptr;
}
}  // namespace GameModes

}  // namespace game

#pragma once
// What the replay command and a window replay share: where a replay keeps its store, and how
// its verdict is told.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Commands.h"

namespace game {
class ReplayPlayer;
struct ReplayFile;
}  // namespace game

namespace app {

/// A scratch folder of this process for the replay's store.
std::filesystem::path replaySandbox();
/// The report's "replay" section: what was recorded, what the replay gave, whether they match.
nlohmann::json replayVerdict(const game::ReplayPlayer& player, const std::string& file);
/// The same in a few lines for people.
std::string replaySummary(const game::ReplayPlayer& player);
/// `airborne replay FILE --window ...`: the replay in a window (WindowRunner.cpp).
int runWindowReplay(const game::ReplayFile& replay, const std::string& file, const Args& args, std::ostream& out,
                    std::ostream& err);

}  // namespace app

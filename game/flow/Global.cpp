/*
 * Keeps the player's progress in the preference store, with no cached copy, so each read sees the
 * latest stored value. The stars of all levels share one string with colons between the entries,
 * which is split to read one entry and rebuilt to change one. The exception is
 * currentEnvironmentSceneryNum, a plain static that picks the key for the highest level.
 */
#include "game/flow/Global.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "game/flow/PrefKeys.h"

namespace game {
namespace {
// Empty entries are kept, so "1::2" gives three parts and an empty string gives one. The parts are
// views into the caller's text, which must outlive them.
std::vector<std::string_view> split(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = s.find(':', from);
    parts.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}
}  // namespace

int Global::currentEnvironmentSceneryNum = 0;

int Global::getLevelNo() { return engine::Prefs::getInt(PrefKeys::kLevelNo); }
void Global::setLevelNo(int levelNo) { engine::Prefs::setInt(PrefKeys::kLevelNo, levelNo); }

int Global::getStarNum(int levelNo) {
  std::string stars = engine::Prefs::getString(PrefKeys::kLevelStar);
  if (stars.empty()) {
    engine::Prefs::setString(PrefKeys::kLevelStar, kInitialStars);
    return 0;
  }
  std::vector<std::string_view> parts = split(stars);
  if (levelNo < 0 || static_cast<std::size_t>(levelNo) >= parts.size()) return 0;
  std::string_view p = parts[static_cast<std::size_t>(levelNo)];
  // The view has no terminating zero, so the parse is bounded by its length. "2x" stops before its
  // end and is refused; in "0:3:1" level 1 reads as 3.
  int value = 0;
  auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
  // The game never writes a bad entry; one mended by hand reads as no stars instead of failing.
  if (ec != std::errc() || end != p.data() + p.size() || p.empty()) return 0;
  return value;
}

void Global::setStarNum(int level, int starNum) {
  std::string stars = engine::Prefs::getString(PrefKeys::kLevelStar);
  // Without a stored value the entries are the initial zeros, as getStarNum would have stored.
  if (stars.empty()) stars = kInitialStars;
  std::vector<std::string_view> parts = split(stars);
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The index is widened to a signed type so that a negative level matches no entry.
    if (static_cast<long long>(i) == level)
      out += std::to_string(starNum);
    else
      out += parts[i];
    if (i <= static_cast<std::size_t>(kStarEntries - 2)) out += ':';
  }
  engine::Prefs::setString(PrefKeys::kLevelStar, out);
}

int Global::getCurrentEnvironmentSceneryNum() { return engine::Prefs::getInt(PrefKeys::kCurrentEnvironmentNum); }
void Global::setCurrentEnvironmentSceneryNum(int num) { engine::Prefs::setInt(PrefKeys::kCurrentEnvironmentNum, num); }

int Global::getMaxLevel() {
  // This is the static field, not the stored number that getCurrentEnvironmentSceneryNum returns;
  // setting one does not change the other.
  int env = currentEnvironmentSceneryNum;
  if (env < 0 || env > 4) return 0;
  return engine::Prefs::getInt(PrefKeys::kMaxLevel[static_cast<std::size_t>(env)]);
}

void Global::setMaxLevel(int levelNumber) {
  int env = currentEnvironmentSceneryNum;
  if (env < 0 || env > 3) return;
  engine::Prefs::setInt(PrefKeys::kMaxLevel[static_cast<std::size_t>(env)], levelNumber);
}

void Global::resetStatics() { currentEnvironmentSceneryNum = 0; }

}  // namespace game

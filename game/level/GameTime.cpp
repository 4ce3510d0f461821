/*
 * Runs the level's countdown and formats it. Start takes the limit for MainMenu::CurrentLevel and
 * settles whether the clock runs at all; after that Update makes one TimeDown step per frame. The
 * time is held as separate minutes and seconds, and each redraw passes through shown_, so the
 * reading exists even without a text widget.
 */
#include "game/level/GameTime.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/gui/CanvasUI.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "game/flow/MainMenu.h"
#include "game/level/GameManager.h"
#include "game/level/Gui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GameTime)

void GameTime::describe(engine::ClassBuilder<GameTime>& c) {
  c.field("timeLimit", &GameTime::timeLimit);
  c.field("TimeDownMenu", &GameTime::TimeDownMenu);
  c.field("_text", &GameTime::_text);
  c.field("mins", &GameTime::mins);
  c.field("secs", &GameTime::secs);
  c.field("levelsWithClock", &GameTime::levelsWithClock);
  c.field("minutes", &GameTime::minutes);
  c.field("seconds", &GameTime::seconds);
  c.field("GameOverFlag", &GameTime::GameOverFlag);
  c.method("TimeDown", &GameTime::TimeDown);
  c.method("TimeFailed", &GameTime::TimeFailed);
}

void GameTime::Start() {
  const int level = MainMenu::CurrentLevel;
  // The list can only narrow an enabled clock: it never switches one on when timeLimit is false.
  if (timeLimit && !levelsWithClock.empty())
    timeLimit = std::find(levelsWithClock.begin(), levelsWithClock.end(), level) != levelsWithClock.end();
  // Both tables share one index, so a level counts as configured only when each of them reaches
  // it.
  if (level >= 0 && level < static_cast<int>(secs.size()) && level < static_cast<int>(mins.size())) {
    seconds = secs[level];
    minutes = mins[level];
  } else if (timeLimit) {
    // A broken level set-up: rather than read past the tables, the level runs without a clock.
    engine::Log::error("GameTime: no time limit for level " + std::to_string(level) + " on \"" + node().name() +
                       "\"; the clock is off");
    timeLimit = false;
  }
  if (TimeDownMenu) TimeDownMenu->setActive(timeLimit);
  GameOverFlag = false;
}

void GameTime::Update() {
  if (timeLimit) TimeDown();
}

void GameTime::TimeDown() {
  // Borrowing takes a frame of its own: 2 minutes and 0 seconds becomes 1 minute and 59, and the
  // next frame subtracts and redraws.
  if (seconds <= 0.0f) {
    seconds = 59.0f;
    if (minutes >= 1.0f) {
      minutes -= 1.0f;
    } else {
      // At the end both parts are pinned to zero, so this branch repeats each frame until the time
      // is raised.
      seconds = 0.0f;
      minutes = 0.0f;
      show("0:00");
    }
  } else {
    seconds -= engine::Time::deltaTime();
    showTime(minutes, seconds);
  }
  if (minutes <= 0.0f && seconds <= 10.0f)
    if (Gui* gui = Gui::Instance()) gui->LimitedTime();
  if (minutes <= 0.0f && seconds <= 0.0f) TimeFailed();
}

void GameTime::TimeFailed() {
  // TimeDown calls this on every frame at zero; the flag lets only the first call through until it
  // is cleared.
  if (GameOverFlag) return;
  if (GameManager* gm = GameManager::Instance()) gm->ShowRewardedPanel();
  GameOverFlag = true;
}

std::string GameTime::ReadCurrentTIme() const { return "CurrentTime : " + format(minutes, seconds); }

namespace {
// Room for two whole numbers of any size, their leading zeros and the colon.
using ClockText = std::array<char, 48>;

// The returned view points into the caller's buffer and is valid only as long as that buffer.
// Example: 1 and 5.7 give "01:05"; seconds of -0.01 floor to -1 and are raised to 0.
std::string_view formatInto(ClockText& out, float minutes, float seconds) {
  const long m = std::lround(std::floor(minutes));
  const long s = std::max(0L, std::lround(std::floor(seconds)));
  char* p = out.data();
  char* const end = out.data() + out.size();
  if (minutes < 10.0f) *p++ = '0';
  p = std::to_chars(p, end, m).ptr;
  *p++ = ':';
  if (seconds < 10.0f) *p++ = '0';
  p = std::to_chars(p, end, s).ptr;
  return {out.data(), static_cast<std::size_t>(p - out.data())};
}
}  // namespace

std::string GameTime::format(float minutes, float seconds) {
  ClockText text;
  return std::string(formatInto(text, minutes, seconds));
}

void GameTime::show(std::string text) {
  shown_ = std::move(text);
  if (_text) _text->text = shown_;
}

void GameTime::showTime(float minutes, float seconds) {
  ClockText buffer;
  const std::string_view text = formatInto(buffer, minutes, seconds);
  if (shown_ != text) shown_.assign(text);
  // The widget is compared on its own, since its text may differ from shown_ even when the reading
  // has not changed.
  if (_text && _text->text != shown_) _text->text = shown_;
}

}  // namespace game

/*
 * Hands button presses on to the GameManager of the loaded scene, which is looked up at the moment
 * of the press and not stored, so the component holds no state. Each public method gives its own
 * name and a small lambda to one helper that does the lookup, the call and the warning.
 */
#include "game/level/GameManagerRelay.h"

#include "engine/log/Log.h"
#include "game/level/GameManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GameManagerRelay)

namespace {
template <class F>
void relay(const char* what, F f) {
  // Without a manager the press is dropped; the warning names the method so the button can be
  // traced.
  if (GameManager* gm = GameManager::Instance()) f(*gm);
  else engine::Log::warning(std::string("GameManagerRelay: no GameManager in the scene for ") + what);
}
}  // namespace

void GameManagerRelay::describe(engine::ClassBuilder<GameManagerRelay>& c) {
  c.method("Next", &GameManagerRelay::Next);
  c.method("RewardedYes", &GameManagerRelay::RewardedYes);
  c.method("RewardedNo", &GameManagerRelay::RewardedNo);
  c.method("GamePromoOne", &GameManagerRelay::GamePromoOne);
  c.method("GamePromoTwo", &GameManagerRelay::GamePromoTwo);
}

void GameManagerRelay::Next() { relay("Next", [](GameManager& g) { g.Next(); }); }
void GameManagerRelay::RewardedYes() { relay("RewardedYes", [](GameManager& g) { g.RewardedYes(); }); }
void GameManagerRelay::RewardedNo() { relay("RewardedNo", [](GameManager& g) { g.RewardedNo(); }); }
void GameManagerRelay::GamePromoOne() { relay("GamePromoOne", [](GameManager& g) { g.GamePromoOne(); }); }
void GameManagerRelay::GamePromoTwo() { relay("GamePromoTwo", [](GameManager& g) { g.GamePromoTwo(); }); }

}  // namespace game

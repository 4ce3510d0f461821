#pragma once
// The checks a level's data must pass before it is flown: ring chains that end, one target per
// chain, moving rings that can move, a goal at the end of every chain.
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace app {

struct LevelProblem {
  std::string node;    ///< the node's path
  std::string reason;
};

/// The problems of the level being played in `scene` (MainMenu.CurrentLevel); empty when sound.
std::vector<LevelProblem> auditLevel(engine::Scene& scene);

}  // namespace app

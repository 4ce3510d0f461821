/*
 * Inspects a loaded scene for data that would leave the current level without an ending or a
 * hazard without effect. auditLevel runs the ring chains and hazards first, then the moving rings
 * and the checkpoint list; each appends to one problem list, and a shared goal flag records
 * whether some ending was found. Nodes under another level's content are filtered out by
 * MainMenu::CurrentLevel, so that must be set before the call.
 */
#include "app/validate/LevelAudit.h"

#include <set>

#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "game/flow/MainMenu.h"
#include "game/level/GameManager.h"
#include "game/missions/CheckPoint.h"
#include "game/missions/Hazards.h"
#include "game/missions/LevelContent.h"
#include "game/missions/RingChain.h"
#include "game/missions/RingMovement.h"

namespace app {
namespace {

/// False for the content of the other levels of the scene.
bool ofThisLevel(const engine::Node& n) {
  // The walk starts at the node itself and goes to the root; one LevelContent of another level
  // rejects it. A node with no LevelContent above it is shared and counts for whichever level is
  // played.
  for (const engine::Node* p = &n; p; p = p->parent())
    if (auto* c = p->getComponent<game::LevelContent>(); c && c->level != game::MainMenu::CurrentLevel) return false;
  return true;
}

/// A node tagged `tag` of this level, shown or still hidden (a goal is revealed later).
bool hasGoalTagged(engine::Scene& s, const char* tag, const engine::Node* under = nullptr) {
  bool found = false;
  s.forEachNode([&](engine::Node& n) {
    // `under` itself may carry the tag, not just its descendants. Once found is set, the remaining
    // nodes are visited but no longer tested.
    if (!found && n.compareTag(tag) && ofThisLevel(n) && (!under || &n == under || n.isDescendantOf(*under))) found = true;
  });
  return found;
}

template <class T>
std::vector<T*> ofLevel(engine::Scene& s) {
  std::vector<T*> all, mine;
  s.findAll(all, true);
  for (T* c : all)
    if (ofThisLevel(c->node())) mine.push_back(c);
  return mine;
}

void auditRings(engine::Scene& s, std::vector<LevelProblem>& out, bool& goal) {
  std::vector<game::RingSign*> rings = ofLevel<game::RingSign>(s);
  std::set<const engine::Node*> passed;  // rings some volume passes
  for (game::RingCollision* c : ofLevel<game::RingCollision>(s)) {
    // The volume's explicit ring wins; the RingSign looked up through its parents is the fallback.
    // A volume with neither passes no ring.
    if (c->ring) passed.insert(c->ring.get());
    else if (auto* r = c->node().getComponentInParent<game::RingSign>()) passed.insert(&r->node());
  }
  std::set<const engine::Node*> reached;
  for (game::RingSign* start : rings) {
    if (!start->signing) continue;
    // `chain` is new for each start and detects loops; `reached` spans all starts and detects
    // shared and orphaned rings.
    std::set<const engine::Node*> chain;
    const engine::Node* at = &start->node();
    const engine::Node* last = at;
    while (at) {
      // This test must precede the `reached` test, because a ring of this chain is in both sets
      // and a loop would be reported as two chains. For A, B, A the third step fails to insert A,
      // and the problem is filed under B, whose nextRing closes the loop.
      if (!chain.insert(at).second) {
        out.push_back({last->path(), "the ring chain loops back to " + at->path() + ": it never ends"});
        break;
      }
      if (reached.count(at) && at != &start->node()) {
        out.push_back({at->path(), "two chains lead to this ring"});
        break;
      }
      reached.insert(at);
      if (!passed.count(at)) out.push_back({at->path(), "no RingCollision volume passes this ring"});
      last = at;
      auto* data = at->getComponent<game::RingData>();
      const engine::Node* next = data && data->nextRing ? data->nextRing.get() : nullptr;
      if (next && !next->getComponent<game::RingSign>()) {
        out.push_back({at->path(), "nextRing names " + next->path() + ", which has no RingSign"});
        // Clearing next makes this ring the chain's last, so it must still pass the showOnPass
        // test below.
        next = nullptr;
      }
      if (!next) {
        auto* sign = at->getComponent<game::RingSign>();
        if (sign && sign->showOnPass) goal = true;
        else out.push_back({at->path(), "the last ring of the chain shows nothing when passed (no showOnPass): the course leads to no goal"});
      }
      at = next;
    }
  }
  // With A leading to B and C standing alone without signing, C is the one reported.
  for (game::RingSign* r : rings)
    if (!reached.count(&r->node()))
      out.push_back({r->node().path(), "this ring never becomes the target: no chain start (signing) leads to it"});
}

/// A hazard volume's camera must carry the shake it switches, or the volume shakes nothing.
template <class Shake>
void needsShake(const engine::Ref<engine::Node>& cam, const engine::Component& zone, const char* field, std::vector<LevelProblem>& out) {
  const std::string what = zone.classInfo().name + "." + field;
  // The empty reference is tested first, since the second branch dereferences it.
  if (!cam) out.push_back({zone.node().path(), what + " names no node: the zone shakes nothing"});
  else if (!cam->getComponent<Shake>())
    out.push_back({zone.node().path(), what + " names " + cam->path() + ", which carries no " + Shake::staticClass().name});
}

void auditHazards(engine::Scene& s, std::vector<LevelProblem>& out) {
  for (game::TurbulenceEnable* z : ofLevel<game::TurbulenceEnable>(s)) {
    needsShake<game::Turbulence>(z->Camera, *z, "Camera", out);
    needsShake<game::Turbulence>(z->CockpitCamera, *z, "CockpitCamera", out);
  }
  for (game::ShakingEnable* z : ofLevel<game::ShakingEnable>(s)) needsShake<game::Shaking>(z->Camera, *z, "Camera", out);
  for (game::planeDamage* z : ofLevel<game::planeDamage>(s)) {
    needsShake<game::damageShake>(z->Camera, *z, "Camera", out);
    if (!z->EmergenyLanding) out.push_back({z->node().path(), "planeDamage.EmergenyLanding names no node: the damage shows nowhere to land"});
  }
}

}  // namespace

std::vector<LevelProblem> auditLevel(engine::Scene& s) {
  std::vector<LevelProblem> out;
  bool goal = false;
  auditRings(s, out, goal);
  auditHazards(s, out);
  for (game::RingMover* m : ofLevel<game::RingMover>(s))
    if (!m->valid()) out.push_back({m->node().path(), "RingMover: the period must be a number above 0 (found " + std::to_string(m->period) + ")"});

  game::GameManager* gm = game::GameManager::Instance();
  if (!gm) {
    out.push_back({"/", "the scene has no GameManager"});
    // Ring and hazard problems found so far are still returned; the checkpoint checks need the
    // manager's list.
    return out;
  }
  const int n = static_cast<int>(gm->checkPoint.size());
  // Entry 0 is not examined, so a list of one or none adds no problem here.
  for (int i = 1; i < n; ++i) {
    engine::Node* cp = gm->checkPoint[static_cast<std::size_t>(i)].get();
    if (!cp) continue;
    if (!cp->getComponent<game::CheckPoint>()) {
      out.push_back({cp->path(), "a node under the level root that is no checkpoint: the chain stops here for good"});
      continue;
    }
    bool trigger = false;
    for (const auto& c : cp->components())
      if (auto* col = dynamic_cast<engine::Collider*>(c.get()); col && col->isTrigger()) trigger = true;
    if (!trigger) out.push_back({cp->path(), "the checkpoint has no trigger volume: it can never be passed"});
    // Just the final entry decides the goal: with four entries that is index 3.
    // CheckPointsMissions there is enough; otherwise the first landing area must hold a SpeedLimit
    // node of this level. The empty and null tests come first to guard the access to
    // LandingArea[0].
    if (i == n - 1) {
      if (cp->getComponent<game::CheckPointsMissions>()) goal = true;
      else if (gm->LandingArea.empty() || !gm->LandingArea[0] || !hasGoalTagged(s, "SpeedLimit", gm->LandingArea[0].get()))
        out.push_back({cp->path(), "the checkpoint chain ends at a landing area with no landing zone (tag SpeedLimit) for this level"});
      else goal = true;
    }
  }
  // A Complete node of this level counts as a goal even when no chain is seen to lead to it.
  if (hasGoalTagged(s, "Complete")) goal = true;
  if (!goal) out.push_back({"/", "level " + std::to_string(game::MainMenu::CurrentLevel) + " has no goal: no chain ends in a completion or a landing"});
  return out;
}

}  // namespace app

#include "app/validate/LevelValidator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>

#include "app/HeadlessRunner.h"
#include "app/validate/Autopilot.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/SceneFiles.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Scene.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"
#include "game/level/BrakeGUIControl.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/level/GameTime.h"
#include "game/level/Gui.h"
#include "game/level/PlaneController.h"
#include "game/missions/FailScript.h"
#include "game/missions/Hazards.h"
#include "game/missions/RescueCondition.h"
#include "game/services/AdManager.h"

namespace app {

namespace {

/// On the plane while it is validated: what it hit, for the report. The controller switches the
/// plane off in the same contact, before this hears of it, so the witness keeps the last place
/// and way and looks along it once the plane is gone.
class CrashWitness : public engine::Component {
  ENGINE_COMPONENT(CrashWitness)
 public:
  std::string hit;
  float speed = 0.0f;
  engine::Vector3 at, way;
  void FixedUpdate() override {
    at = transform().position();
    if (auto* b = getComponent<engine::Rigidbody>()) way = b->velocity();
    speed = game::PlaneController::speed;
  }
  void OnDisable() override {
    if (!hit.empty()) return;
    engine::RaycastHit h;
    const engine::Vector3 dir = way.magnitude() > 0.1f ? way.normalized() : engine::Vector3::down();
    for (const engine::Vector3& d : {dir, engine::Vector3::down()})
      if (engine::Physics::raycast(at - d * 3.0f, d, h, 12.0f) && h.node && h.node->compareTag("wall")) {
        hit = h.node->path();
        return;
      }
    hit = "something tagged \"wall\"";
  }
};
ENGINE_REGISTER_COMPONENT(CrashWitness)

std::string fixed(double v, int digits) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(digits);
  s << v;
  return s.str();
}

void resetClassWideState() {
  engine::Input::reset();
  engine::AudioSource::resetGlobals();
  game::PlaneController::resetStatics();
  game::BrakeGUIControl::resetStatics();
  game::GameLogic::resetStatics();
  game::GameManager::resetStatics();
  game::AdManager::resetStatics();
  game::Gui::resetStatics();
  game::planeDamage::resetStatics();
}

/// What a flight sees each frame: the causes of failure, in the order they are asked.
struct Flight {
  engine::Engine& engine;
  Autopilot& pilot;
  CrashWitness* witness = nullptr;
  float deadSpeed = -1.0f;
  double damagedAt = -1.0;  ///< game s of the damage event; -1 before it
};
using Watch = std::function<std::optional<std::string>(Flight&)>;

const std::vector<Watch>& failureWatches() {
  static const std::vector<Watch> watches = {
      // A crash into the ground, a building or a wall.
      [](Flight& f) -> std::optional<std::string> {
        if (f.witness && !f.witness->hit.empty())
          return "crashed into " + f.witness->hit + " at " + fixed(f.witness->speed, 1) + " m/s";
        return std::nullopt;
      },
      // A landing too fast: the speed-limit zone wrecks the plane.
      [](Flight& f) -> std::optional<std::string> {
        if (game::PlaneController::dead || f.deadSpeed >= 0.0f) {
          if (f.deadSpeed < 0.0f) f.deadSpeed = game::PlaneController::speed;
          return "landed too fast at " + fixed(f.deadSpeed, 1) + " m/s (33 or more wrecks the plane)";
        }
        return std::nullopt;
      },
      // Out of the flight area for the whole countdown.
      [](Flight& f) -> std::optional<std::string> {
        std::vector<game::FailScript*> areas;
        f.engine.scene().findAll(areas, false);
        for (game::FailScript* a : areas)
          if (a->counting() && a->secondsLeft() <= 0) return "left the flight area " + a->node().path() + " and stayed out";
        return std::nullopt;
      },
      // A level locked for the chosen plane (the rescue without plane 7).
      [](Flight& f) -> std::optional<std::string> {
        std::vector<game::RescueCondition*> rescue;
        f.engine.scene().findAll(rescue, false);
        for (game::RescueCondition* r : rescue)
          if (r->RescueLock && r->RescueLock->activeInHierarchy())
            return "locked for this plane: the level needs plane " + std::to_string(game::RescueCondition::kRescuePlane);
        return std::nullopt;
      },
      // A damage that shows nowhere to land: the plane is told to land with no strip to make for.
      [](Flight& f) -> std::optional<std::string> {
        if (game::planeDamage::events == 0) return std::nullopt;
        const double now = f.engine.clock().gameTime;
        if (f.damagedAt < 0.0) f.damagedAt = now;
        if (now - f.damagedAt < game::planeDamage::kFireDelay + 1.0 || f.pilot.target().kind == "landing") return std::nullopt;
        return std::string("damaged, and no landing zone (tag SpeedLimit) was shown to land on");
      },
      // The level clock ran out (the extra-time offer is up).
      [](Flight& f) -> std::optional<std::string> {
        if (auto* gm = game::GameManager::Instance())
          if (auto* clock = gm->getComponent<game::GameTime>(); clock && clock->timeLimit && clock->GameOverFlag)
            return "the clock ran out";
        return std::nullopt;
      },
  };
  return watches;
}

float levelClockSeconds(game::GameManager& gm) {
  auto* clock = gm.getComponent<game::GameTime>();
  if (!clock || !clock->timeLimit) return -1.0f;
  const std::size_t i = static_cast<std::size_t>(game::MainMenu::CurrentLevel);
  if (i >= clock->mins.size() || i >= clock->secs.size()) return -1.0f;
  return clock->mins[i] * 60.0f + clock->secs[i];
}

}  // namespace

nlohmann::json LevelResult::toJson() const {
  nlohmann::json j = {{"scene", scene},         {"level", level},
                      {"plane", plane},         {"result", won ? "won" : "failed"},
                      {"gameTime", gameTime},   {"clock", clock}, {"closestMiss", closestMiss},
                      {"targetsPassed", targetsPassed}, {"turnRate", turnRate},
                      {"climb", climb},         {"dive", dive}};
  if (!why.empty()) j["why"] = why;
  if (!problems.empty()) {
    j["problems"] = nlohmann::json::array();
    for (const LevelProblem& p : problems) j["problems"].push_back({{"node", p.node}, {"reason", p.reason}});
  }
  return j;
}

bool LevelValidator::run(const ValidateLevelOptions& o, LevelResult& r, int& levelCount, std::string& error) {
  resetClassWideState();
  r = LevelResult{};
  r.scene = o.scene;
  r.level = o.level;
  game::MainMenu::CurrentLevel = o.level;
  if (o.dataDir.empty()) {
    error = "the validator needs a preference folder of its own";
    return false;
  }
  // A fresh store for each flight (reset also forgets the folder: choose it again).
  engine::Prefs::reset();
  std::error_code ec;
  std::filesystem::remove_all(o.dataDir, ec);
  std::filesystem::create_directories(o.dataDir, ec);
  engine::Prefs::setDataDir(o.dataDir);
  for (const game::GameModeInfo& m : game::GameModes::kAll)
    if (m.levelScene == o.scene) engine::Prefs::setString(game::PrefKeys::kGameMode, m.mode);

  engine::Engine engine;
  const engine::GUIGeometryOff nothingDrawsTheGui;
  if (!registerScenes(engine.scenes(), error)) return false;
  if (engine.scenes().indexOf(o.scene) < 0) {
    error = "scene \"" + o.scene + "\" is not in the build";
    return false;
  }
  Autopilot pilot;
  engine.addModule(&pilot);
  struct Detach {
    engine::Engine& e;
    Autopilot& p;
    ~Detach() { e.removeModule(&p); }
  } detach{engine, pilot};

  // The plane must be chosen before the scene wakes; a level that needs a plane says so in its
  // RescueCondition, which a first look at the file finds.
  int plane = o.plane >= 0 ? o.plane : 0;
  engine::Prefs::setInt(game::PrefKeys::kSelectedCar, plane);
  engine::SceneFiles::resetStatics();
  if (!engine.scenes().loadSceneNow(o.scene)) {
    error = !engine.scenes().lastError().empty() ? engine.scenes().lastError() : engine::SceneFiles::lastError();
    if (error.empty()) error = "scene \"" + o.scene + "\" could not be loaded";
    return false;
  }
  if (o.plane < 0) {
    std::vector<game::RescueCondition*> rescue;
    engine.scene().findAll(rescue, false);
    if (!rescue.empty() && plane != game::RescueCondition::kRescuePlane) {
      plane = game::RescueCondition::kRescuePlane;
      engine::Prefs::setInt(game::PrefKeys::kSelectedCar, plane);
      engine::SceneFiles::resetStatics();
      resetClassWideState();
      if (!engine.scenes().loadSceneNow(o.scene)) {
        error = "scene \"" + o.scene + "\" could not be loaded again";
        return false;
      }
    }
  }
  r.plane = plane;
  if (engine.scene().findByPath("StandInCourse")) {
    r.standIn = true;
    return true;
  }
  game::GameManager* gm = game::GameManager::Instance();
  if (!gm) {
    error = "scene \"" + o.scene + "\" has no GameManager: it holds no levels";
    return false;
  }
  levelCount = static_cast<int>(gm->Level.size());
  if (o.level < 0 || o.level >= levelCount) {
    error = "--level " + std::to_string(o.level) + ": the scene \"" + o.scene + "\" has levels 0 to " + std::to_string(levelCount - 1);
    return false;
  }

  // One frame wakes and starts everything (the level's content, the chains); then the audit.
  engine.runFrame(o.frameLength);
  r.problems = auditLevel(engine.scene());
  if (!r.problems.empty()) {
    r.why = o.scene + ".json: " + r.problems.front().node + ": " + r.problems.front().reason;
    return true;
  }

  engine::Node* planeNode = engine.scene().findNode("plane", true);
  Flight flight{engine, pilot, planeNode ? planeNode->addComponent<CrashWitness>() : nullptr};
  const float clock = levelClockSeconds(*gm);
  r.clock = clock;
  const double limit = clock > 0.0f ? clock + 15.0 : 600.0;
  // AIRBORNE_VALIDATE_TRACE=1: the flight, a line a second, on stderr.
  const bool trace = std::getenv("AIRBORNE_VALIDATE_TRACE") != nullptr;
  std::string chased;
  float widest = 0.0f;
  double t = 0.0;
  auto* controller = planeNode ? planeNode->getComponent<game::PlaneController>() : nullptr;
  float lastHeading = 0.0f;
  engine::Vector3 lastAt;
  double lastTime = 0.0;
  bool haveHeading = false;
  for (; t < limit; t += o.frameLength) {
    engine.runFrame(o.frameLength);
    // The feel of the flight: how fast it turns, how steep it climbs and dives, per physics
    // second (the controller writes the body's velocity in its steps only).
    const double now = engine.clock().fixedTime;
    if (controller && planeNode->activeInHierarchy() && !game::PlaneController::isAirField && !game::PlaneController::dead) {
      const engine::Vector3 d = controller->dir;
      const engine::Vector3 at = planeNode->transform().position();
      const float h = std::atan2(d.x, d.z) * 57.2957795f;
      if (haveHeading && now - lastTime > 0.1) {
        float dh = h - lastHeading;
        while (dh > 180.0f) dh -= 360.0f;
        while (dh < -180.0f) dh += 360.0f;
        r.turnRate = std::max(r.turnRate, std::fabs(dh) / static_cast<float>(now - lastTime));
        const engine::Vector3 step = at - lastAt;
        const float horizontal = std::sqrt(step.x * step.x + step.z * step.z);
        if (horizontal > 0.5f) {
          const float a = std::atan2(step.y, horizontal) * 57.2957795f;
          r.climb = std::max(r.climb, a);
          r.dive = std::max(r.dive, -a);
        }
      }
      if (!haveHeading || now - lastTime > 0.1) {
        lastHeading = h;
        lastAt = at;
        lastTime = now;
        haveHeading = true;
      }
    } else {
      haveHeading = false;
    }
    const Autopilot::Target& target = pilot.target();
    if (target.path != chased) {
      if (!chased.empty() && pilot.passedAt() >= 0.0f) {
        ++r.targetsPassed;
        widest = std::max(widest, pilot.passedAt() < 1e8f ? pilot.passedAt() : 0.0f);
      }
      chased = target.path;
    }
    if (trace && static_cast<long long>(t / o.frameLength) % static_cast<long long>(1.0 / o.frameLength) == 0 && planeNode) {
      const engine::Vector3 p = planeNode->transform().position();
      std::fprintf(stderr, "%6.1f  %8.1f %6.1f %8.1f  v %5.1f gear %d %s %s  %s %s\n", t, p.x, p.y, p.z, game::PlaneController::speed,
                   game::PlaneController::gearLevel, game::PlaneController::isAirField ? "field" : "air",
                   game::PlaneController::isTakeOff ? "up" : "-", target.kind.c_str(), target.path.c_str());
    }
    gm = game::GameManager::Instance();
    if (gm && gm->isComplete()) {
      r.won = true;
      break;
    }
    for (const Watch& w : failureWatches())
      if (auto why = w(flight)) {
        r.why = *why;
        break;
      }
    if (!r.why.empty()) break;
    if (gm && gm->failPanel && gm->failPanel->activeInHierarchy()) {
      r.why = "the level failed";
      break;
    }
  }
  r.gameTime = engine.clock().gameTime;
  // A landing is won on the strip; the plane must then come to rest there, not roll on.
  if (r.won && pilot.target().kind == "landing") {
    // Ten seconds of game time: a tutorial's finish plays the roll-out in slow motion.
    bool rested = false;
    const double landed = engine.clock().gameTime;
    for (double s = 0.0; s < 60.0 && engine.clock().gameTime - landed < 10.0 && !rested; s += o.frameLength) {
      engine.runFrame(o.frameLength);
      rested = planeNode && planeNode->activeInHierarchy() && game::PlaneController::speed == 0.0f;
    }
    if (!rested) {
      r.won = false;
      r.why = planeNode && planeNode->activeInHierarchy() ? "the plane did not come to rest on the strip after landing"
                                                           : "the plane was wrecked after landing";
    }
  }
  if (r.won) {
    if (!chased.empty()) ++r.targetsPassed;
    r.closestMiss = widest;
  } else {
    r.closestMiss = pilot.nearest() < 1e8f ? pilot.nearest() : 0.0f;
    if (r.why.empty()) r.why = "no outcome after " + fixed(limit, 0) + " s";
    if (!chased.empty()) r.why += " (chasing " + chased + ")";
  }
  return true;
}

}  // namespace app

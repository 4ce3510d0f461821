#include "app/validate/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/input/InputTape.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/level/PlaneController.h"
#include "game/missions/CheckPoint.h"
#include "game/missions/Hazards.h"
#include "game/missions/RingChain.h"
#include "game/missions/RingMovement.h"

namespace app {

using engine::Vector3;
using game::PlaneController;

namespace {
constexpr float kCruiseGear = 3;   // 30.8 m/s in the air
constexpr float kLandingGear = 2;  // 26.4 m/s: well under the strips' 33 m/s
constexpr float kMaxSlope = 0.35f; // the steepest climb or dive the pilot asks for

float headingOf(const Vector3& v) { return std::atan2(v.x, v.z) * 180.0f / std::numbers::pi_v<float>; }

float wrap(float deg) {
  while (deg > 180.0f) deg -= 360.0f;
  while (deg < -180.0f) deg += 360.0f;
  return deg;
}

Vector3 flat(Vector3 v) {
  v.y = 0.0f;
  return v;
}

/// The top of whatever solid lies under `p` from `above` metres up (keep the plane out of the
/// ray), or `p.y - 1000` over nothing.
float groundUnder(const Vector3& p, float above) {
  engine::RaycastHit hit;
  if (engine::Physics::raycast(p + Vector3{0.0f, above, 0.0f}, Vector3::down(), hit, 2000.0f)) return hit.point.y;
  return p.y - 1000.0f;
}

/// The way through a ring or a checkpoint: its forward axis, or its up axis for one stood up
/// from the ground plane (a torus turned about x).
Vector3 passDirection(const engine::Node& n) {
  Vector3 f = flat(n.transform().forward());
  if (f.magnitude() < 0.3f) f = flat(n.transform().up());
  return f.magnitude() < 0.3f ? Vector3::zero() : f.normalized();
}

bool isCurrent(const engine::Node& n) { return n.activeInHierarchy() && !n.isDestroying(); }
}  // namespace

void Autopilot::findTarget() {
  engine::Engine* e = engine::Engine::find();
  Target t;
  if (!e) {
    target_ = t;
    return;
  }
  engine::Scene& s = e->scene();
  // A damaged plane lands at once, as the player is told: the course's rings and checkpoints no
  // longer count, only the landing zone the damage shows.
  const bool damaged = game::planeDamage::events > 0;
  // A ring chain's target comes first: a course may end in a landing or a finish.
  std::vector<game::RingSign*> rings;
  if (!damaged) s.findAll(rings, false);
  for (game::RingSign* r : rings)
    if (r->signing && isCurrent(r->node())) {
      t.kind = "ring";
      t.path = r->node().path();
      t.point = t.centre = r->node().transform().position();
      t.along = passDirection(r->node());
      // A moving ring: where it will be when the plane gets there.
      if (auto* m = r->getComponent<game::RingMover>(); m && m->valid() && r->node().parent()) {
        engine::Node* plane = s.findNode("plane", true);
        const float eta = plane ? (t.point - plane->transform().position()).magnitude() / std::max(PlaneController::speed, 10.0f) : 0.0f;
        t.point = r->node().parent()->transform().transformPoint(m->localPlaceAt(m->elapsed() + eta));
      }
      break;
    }
  if (t.kind.empty() && !damaged)
    if (game::GameManager* gm = game::GameManager::Instance()) {
      const int i = gm->checkpointIndex;
      if (i >= 1 && i < static_cast<int>(gm->checkPoint.size()))
        if (engine::Node* cp = gm->checkPoint[static_cast<std::size_t>(i)].get();
            cp && isCurrent(*cp) && cp->getComponent<game::CheckPoint>()) {
          t.kind = "checkpoint";
          t.path = cp->path();
          t.point = cp->transform().position();
          t.along = passDirection(*cp);
        }
    }
  if (t.kind.empty()) {
    std::vector<engine::Node*> zones;
    s.findAllWithTag("SpeedLimit", zones);
    for (engine::Node* z : zones)
      if (isCurrent(*z)) {
        t.kind = "landing";
        t.path = z->path();
        t.point = z->transform().position();
        t.along = flat(z->transform().forward()).normalized();
        t.ground = groundUnder(t.point, 40.0f);
        break;
      }
  }
  if (t.kind.empty()) {
    std::vector<engine::Node*> finish;
    s.findAllWithTag("Complete", finish);
    for (engine::Node* f : finish)
      if (isCurrent(*f)) {
        t.kind = "finish";
        t.path = f->path();
        t.point = f->transform().position();
        break;
      }
  }
  if (t.centre == Vector3::zero()) t.centre = t.point;
  if (t.path != target_.path) {
    // A target given up for the damage was not missed.
    passedAt_ = damaged && (target_.kind == "ring" || target_.kind == "checkpoint") ? -1.0f : nearest_;
    nearest_ = 1e9f;
  }
  target_ = t;
}

void Autopilot::hold(float h, float v) {
  if (engine::holdStick("ARROW", {h, v})) return;
  // No on-screen stick: the arrow keys' axes, which the controller reads as full deflection.
  engine::Input::setAxisSource("Horizontal", std::fabs(h) > 0.3f ? h : 0.0f);
  engine::Input::setAxisSource("Vertical", std::fabs(v) > 0.3f ? v : 0.0f);
}

void Autopilot::setGear(int gear) {
  wantGear_ = gear;
  // The lever moves one notch per key release: down one frame, up the next.
  if (keyHeld_) {
    engine::Input::setKey(engine::KeyCode::Home, false);
    engine::Input::setKey(engine::KeyCode::End, false);
    keyHeld_ = false;
    return;
  }
  if (PlaneController::gearLevel < gear) engine::Input::setKey(engine::KeyCode::Home, true), keyHeld_ = true;
  else if (PlaneController::gearLevel > gear) engine::Input::setKey(engine::KeyCode::End, true), keyHeld_ = true;
}

Vector3 Autopilot::landingAim(float& slope) const {
  engine::Engine* e = engine::Engine::find();
  engine::Node* plane = e ? e->scene().findNode("plane", true) : nullptr;
  Vector3 p = plane ? plane->transform().position() : Vector3{};
  Vector3 n = target_.along;
  Vector3 toZone = flat(target_.point - p);
  if (Vector3::Dot(toZone, n) < 0.0f) n = -n;  // come in from the side the plane is on
  const float alongToGo = Vector3::Dot(toZone, n);           // m before the zone's middle
  const Vector3 side = toZone - n * alongToGo;               // off the centre line
  const float off = side.magnitude();
  const float touchY = target_.ground + 0.8f;
  // Far out or off the line: the approach fix, 600 m out on the centre line, 40 m up.
  if (alongToGo > 660.0f || off > 0.08f * alongToGo + 25.0f) {
    Vector3 fix = target_.point - n * 600.0f;
    fix.y = target_.ground + 40.0f;
    slope = std::clamp((fix.y - p.y) / std::max(flat(fix - p).magnitude(), 40.0f), -kMaxSlope, kMaxSlope);
    return fix;
  }
  // On the glide path: down to the strip at 1 in 16, then hold just above it.
  const float glideY = touchY + std::max(alongToGo - 20.0f, 0.0f) / 16.0f;  // down 20 m before the judge
  Vector3 aim = p + side + n * 120.0f;
  slope = std::clamp((glideY - p.y) / 30.0f - 1.0f / 16.0f, -kMaxSlope, 0.05f);
  return aim;
}

void Autopilot::steer(const Vector3& aim, float wantSlope) {
  engine::Engine* e = engine::Engine::find();
  engine::Node* plane = e ? e->scene().findNode("plane", true) : nullptr;
  auto* pc = plane ? plane->getComponent<PlaneController>() : nullptr;
  if (!pc) return;
  const Vector3 p = plane->transform().position();
  const Vector3 f = flat(pc->dir);
  float turn = wrap(headingOf(flat(aim - p)) - headingOf(f));
  // The turn command, full at 25 degrees off; eased while the turn rate already runs.
  float h = std::clamp(turn / 25.0f, -1.0f, 1.0f);
  if (pc->horSens > 0.0f) h = std::clamp(h - pc->steer / pc->horSens * 0.35f * (std::fabs(turn) < 25.0f), -1.0f, 1.0f);
  // Terrain ahead and below: climb away from it whatever the target wants.
  if (target_.kind != "landing") {
    Vector3 ahead = pc->dir.normalized();
    engine::RaycastHit hit;
    const float clearance = p.y - groundUnder(p, -1.5f);
    const Vector3 look = (flat(ahead).normalized() + Vector3{0, -0.06f, 0}).normalized();
    bool blocked = engine::Physics::raycast(p + look * 4.0f, look, hit, 180.0f);
    if (clearance < 12.0f || blocked) wantSlope = std::max(wantSlope, kMaxSlope);
  }
  const float verSens = pc->verSens > 0.0f ? pc->verSens : 1.0f;
  float v = std::clamp(-wantSlope / verSens, -1.0f, 1.0f);
  if (std::fabs(v) < 0.02f) v = v < 0.0f ? -0.02f : 0.02f;  // a stick at rest lets the climb decay
  hold(h, v);
}

void Autopilot::poll() {
  ++frame_;
  engine::Engine* e = engine::Engine::find();
  if (!e) return;
  engine::Node* gc = e->scene().findNode("GameControl", true);
  auto* logic = gc ? gc->getComponent<game::GameLogic>() : nullptr;
  if (!logic || logic->gameState != game::GameLogic::enumGameState::Ingame) {
    hold(0.0f, 0.0f);
    return;
  }
  findTarget();
  engine::Node* plane = e->scene().findNode("plane", true);
  if (!plane) return;
  const Vector3 p = plane->transform().position();
  if (!target_.kind.empty()) nearest_ = std::min(nearest_, (target_.centre - p).magnitude());

  // On the runway before take-off: full power, straight ahead, and up once fast enough.
  if (PlaneController::isAirField && !PlaneController::isTakeOff) {
    setGear(4);
    hold(0.0f, PlaneController::speed > 10.0f ? -1.0f : 0.0f);
    return;
  }
  if (PlaneController::isAirField) {  // rolled onto a landing strip: let it run out
    setGear(0);
    hold(0.0f, 0.0f);
    return;
  }
  if (target_.kind.empty()) {
    setGear(kCruiseGear);
    steer(p + flat(plane->transform().forward()) * 100.0f + Vector3{0, 0, 0}, 0.0f);
    return;
  }
  if (target_.kind == "landing") {
    const float d = flat(target_.point - p).magnitude();
    setGear(d < 1400.0f ? kLandingGear : kCruiseGear);
    float slope = 0.0f;
    Vector3 aim = landingAim(slope);
    steer(aim, slope);
    return;
  }
  setGear(kCruiseGear);
  // A lead-in on the pass direction far out, straight at the middle close by.
  Vector3 aim = target_.point;
  const float d = flat(aim - p).magnitude();
  if (target_.along != Vector3::zero()) {
    Vector3 n = target_.along;
    if (Vector3::Dot(flat(target_.point - p), n) < 0.0f) n = -n;
    aim = target_.point - n * std::clamp(d * 0.35f - 15.0f, 0.0f, 70.0f);
  }
  const float slope = std::clamp((aim.y - p.y) / std::max(flat(aim - p).magnitude(), 25.0f) * 1.3f, -kMaxSlope, kMaxSlope);
  steer(aim, slope);
}

}  // namespace app

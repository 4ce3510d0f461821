/*
 * Moves rings in two ways. The three group classes compare ring positions with fixed limits each
 * frame, store the result in one state value and move rings by a step scaled with frame time;
 * between the limits the state keeps its last value, which gives the back-and-forth motion.
 * RingMover needs no limits: Start records the place and axes, and Update works out the offset
 * from the elapsed time.
 */
#include "game/missions/RingMovement.h"

#include <cmath>
#include <numbers>

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/math/Quaternion.h"
#include "engine/time/Time.h"

namespace game {

ENGINE_REGISTER_COMPONENT(RingMovementScript)
ENGINE_REGISTER_COMPONENT(RingMovementDifficulty)
ENGINE_REGISTER_COMPONENT(Level18RingMoveMent)
ENGINE_REGISTER_COMPONENT(RingMover)

namespace {
// An empty reference reads as 0, which would pass the "below" limits, so the callers test the
// reference first.
float sideways(const engine::Ref<engine::Node>& n) { return n ? n->transform().localPosition().x : 0.0f; }
float heightOf(const engine::Ref<engine::Node>& n) { return n ? n->transform().localPosition().y : 0.0f; }

void moveOwn(const engine::Ref<engine::Node>& n, const engine::Vector3& delta) {
  if (n) n->transform().translate(delta, false);
}

void spinOwn(const engine::Ref<engine::Node>& n, float degrees) {
  if (n) n->transform().rotate({0.0f, degrees, 0.0f}, false);
}
}  // namespace

// --- RingMovementScript ---------------------------------------------------------------------

void RingMovementScript::describe(engine::ClassBuilder<RingMovementScript>& c) {
  c.field("ring1", &RingMovementScript::ring1);
  c.field("ring2", &RingMovementScript::ring2);
  c.field("ring3", &RingMovementScript::ring3);
  c.field("ring4", &RingMovementScript::ring4);
  c.field("ring5", &RingMovementScript::ring5);
}

// Left stands for a positive x step here. A ring1 at 199 sets it, and the state then holds past
// 200 until a limit in another check changes it.
void RingMovementScript::leftAnimation() {
  if (ring1 && sideways(ring1) < 200.0f) objectmove = ObjectMove::Left;
  if (ring2 && sideways(ring2) < 330.0f) objectmove = ObjectMove::Left;
}

void RingMovementScript::RightAnimation() {
  if (ring1 && sideways(ring1) > 400.0f) objectmove = ObjectMove::Right;
  if (ring2 && sideways(ring2) > 400.0f) objectmove = ObjectMove::Right;
}

void RingMovementScript::UpAnimation() {
  if (ring3 && heightOf(ring3) <= 60.0f) objectmove = ObjectMove::Up;
}

void RingMovementScript::DownAnimation() {
  if (ring3 && heightOf(ring3) > 80.0f) objectmove = ObjectMove::Down;
}

void RingMovementScript::Update() {
  // The order matters, because each check may overwrite the one before. With ring1 at 199 and
  // ring3 at 60, leftAnimation picks Left and UpAnimation then replaces it with Up.
  leftAnimation();
  RightAnimation();
  UpAnimation();
  DownAnimation();
  const float dt = engine::Time::deltaTime();
  // These two turn in every state, in opposite directions, since they do not depend on objectmove.
  spinOwn(ring4, 7.5f * dt);
  spinOwn(ring5, -7.5f * dt);
  switch (objectmove) {
    case ObjectMove::Left:
    case ObjectMove::Right: {
      // ring1 and ring2 share one step, so the distance between them does not come from this code:
      // a frame of 0.02 s gives both 0.09.
      const float v = objectmove == ObjectMove::Left ? 4.5f : -4.5f;
      moveOwn(ring1, {v * dt, 0.0f, 0.0f});
      moveOwn(ring2, {v * dt, 0.0f, 0.0f});
      break;
    }
    case ObjectMove::Up: moveOwn(ring3, {0.0f, 5.5f * dt, 0.0f}); break;
    case ObjectMove::Down: moveOwn(ring3, {0.0f, -5.5f * dt, 0.0f}); break;
  }
}

// --- RingMovementDifficulty -----------------------------------------------------------------

void RingMovementDifficulty::describe(engine::ClassBuilder<RingMovementDifficulty>& c) {
  c.field("ring3", &RingMovementDifficulty::ring3);
  c.field("ring4", &RingMovementDifficulty::ring4);
  c.field("ring5", &RingMovementDifficulty::ring5);
}

// Left is a negative x step in this class, the reverse of RingMovementScript, so passing 345 sends
// ring3 back toward 280.
void RingMovementDifficulty::LeftAnim() {
  if (ring3 && sideways(ring3) > 345.0f) ringpos = RingPos::Left;
}

void RingMovementDifficulty::RightAnim() {
  if (ring3 && sideways(ring3) < 280.0f) ringpos = RingPos::Right;
}

void RingMovementDifficulty::UpAnim() {
  if (ring4 && heightOf(ring4) < 15.0f) ringpos = RingPos::Up;
  if (ring5 && heightOf(ring5) < 18.0f) ringpos = RingPos::Up;
}

// Either ring can turn both around: with ring4 at 30 and ring5 at 42, the second test sets Down
// and both get the downward step.
void RingMovementDifficulty::DownAnim() {
  if (ring4 && heightOf(ring4) >= 50.0f) ringpos = RingPos::Down;
  if (ring5 && heightOf(ring5) >= 42.0f) ringpos = RingPos::Down;
}

void RingMovementDifficulty::Update() {
  LeftAnim();
  RightAnim();
  UpAnim();
  // Runs last, so an upper limit beats a lower one when ring4 and ring5 disagree.
  DownAnim();
  const float dt = engine::Time::deltaTime();
  switch (ringpos) {
    case RingPos::Left: moveOwn(ring3, {-7.5f * dt, 0.0f, 0.0f}); break;
    case RingPos::Right: moveOwn(ring3, {7.5f * dt, 0.0f, 0.0f}); break;
    case RingPos::Up:
      moveOwn(ring4, {0.0f, 7.5f * dt, 0.0f});
      moveOwn(ring5, {0.0f, 7.5f * dt, 0.0f});
      break;
    case RingPos::Down:
      moveOwn(ring4, {0.0f, -7.5f * dt, 0.0f});
      moveOwn(ring5, {0.0f, -7.5f * dt, 0.0f});
      break;
  }
}

// --- Level18RingMoveMent --------------------------------------------------------------------

void Level18RingMoveMent::describe(engine::ClassBuilder<Level18RingMoveMent>& c) {
  c.field("ring3", &Level18RingMoveMent::ring3);
  c.field("ring4", &Level18RingMoveMent::ring4);
  c.field("ring5", &Level18RingMoveMent::ring5);
}

void Level18RingMoveMent::UpAnim() {
  if (ring4 && heightOf(ring4) < 80.0f) direction = Direction::Up;
}

// Between 80 and 98 neither check fires and the direction holds. At 7.5 a second, an upright ring4
// crosses those 18 units in 2.4 s.
void Level18RingMoveMent::DownAnim() {
  if (ring4 && heightOf(ring4) >= 98.0f) direction = Direction::Down;
}

void Level18RingMoveMent::Update() {
  UpAnim();
  DownAnim();
  const float dt = engine::Time::deltaTime();
  spinOwn(ring3, 10.0f * dt);
  spinOwn(ring5, 10.0f * dt);
  switch (direction) {
    // This is the initial state. The checks set just Up or Down, so ring5 stops sliding for good
    // once ring4 first meets a limit, and from then on it only spins.
    case Direction::Left: moveOwn(ring5, {0.0f, 0.0f, 7.5f * dt}); break;
    case Direction::Down: moveOwn(ring4, {0.0f, -7.5f * dt, 0.0f}); break;
    case Direction::Up: moveOwn(ring4, {0.0f, 7.5f * dt, 0.0f}); break;
    case Direction::Right: break;
  }
}

// --- RingMover ------------------------------------------------------------------------------

void RingMover::describe(engine::ClassBuilder<RingMover>& c) {
  c.field("motion", &RingMover::motion,
          {{"Slide", static_cast<int>(TMotion::Slide)},
           {"Bob", static_cast<int>(TMotion::Bob)},
           {"Spin", static_cast<int>(TMotion::Spin)},
           {"Circle", static_cast<int>(TMotion::Circle)}});
  c.field("amplitude", &RingMover::amplitude);
  c.field("period", &RingMover::period);
  c.field("phase", &RingMover::phase);
}

bool RingMover::valid() const {
  // Protects the divisions by period and keeps NaN or infinity out of the ring's position. The
  // finite test on period is needed as well, since infinity is above 0.
  return std::isfinite(period) && period > 0.0f && std::isfinite(amplitude) && std::isfinite(phase);
}

void RingMover::Start() {
  const engine::Transform& t = transform();
  start_ = t.localPosition();
  // The axes are taken once, in the parent's frame, so turning the ring later does not bend its
  // path.
  right_ = t.localRotation() * engine::Vector3::right();
  up_ = t.localRotation() * engine::Vector3::up();
  started_ = true;
  if (!valid())
    engine::Log::error(scene().name() + ": " + node().path() + ": RingMover: the period must be a number above 0 (found " +
                       std::to_string(period) + "); the ring stands still");
}

engine::Vector3 RingMover::offsetAt(float t) const {
  if (!valid()) return {};
  // The phase is added in whole periods. With period 6, phase 0 and amplitude 10, a slide at t =
  // 1.5 has a = pi/2 and sits 10 to the right; at t = 3 it is back at the start place. A phase of
  // 0.25 begins at that right-hand end.
  const float a = 2.0f * std::numbers::pi_v<float> * (t / period + phase);
  switch (motion) {
    case TMotion::Slide: return right_ * (amplitude * std::sin(a));
    case TMotion::Bob: return up_ * (amplitude * std::sin(a));
    // The start place is the centre, not a point on the circle: with phase 0 the ring begins one
    // radius to the right.
    case TMotion::Circle: return right_ * (amplitude * std::cos(a)) + up_ * (amplitude * std::sin(a));
    case TMotion::Spin: break;
  }
  return {};
}

void RingMover::Update() {
  if (!started_ || !valid()) return;
  const float dt = engine::Time::deltaTime();
  t_ += dt;
  if (motion == TMotion::Spin) {
    // Spin adds a small turn each frame: a period of 6 gives 60 degrees a second.
    transform().rotate({0.0f, 360.0f * dt / period, 0.0f}, false);
    return;
  }
  // Set from start_ rather than added to the current place, so rounding errors do not build up
  // over many frames.
  transform().setLocalPosition(start_ + offsetAt(t_));
}

}  // namespace game

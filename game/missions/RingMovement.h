#pragma once
// Moving ring groups. The three named groups move their rings between fixed limits with one shared
// motion state (a group never slides and bobs at once); `RingMover` is the general form a level
// uses for one ring: a slide, a bob, a spin or a circle with its own amplitude and period.
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace game {

class RingMovementScript : public engine::Component {
  ENGINE_COMPONENT(RingMovementScript)

 public:
  enum class ObjectMove { Left = 0, Right = 1, Up = 2, Down = 3 };
  engine::Ref<engine::Node> ring1, ring2, ring3, ring4, ring5;

  static void describe(engine::ClassBuilder<RingMovementScript>& c);
  void Update() override;
  void leftAnimation();
  void RightAnimation();
  void UpAnimation();
  void DownAnimation();
  ObjectMove state() const { return objectmove; }

 private:
  ObjectMove objectmove = ObjectMove::Left;
};

class RingMovementDifficulty : public engine::Component {
  ENGINE_COMPONENT(RingMovementDifficulty)

 public:
  enum class RingPos { Left = 0, Right = 1, Up = 2, Down = 3 };
  engine::Ref<engine::Node> ring3, ring4, ring5;

  static void describe(engine::ClassBuilder<RingMovementDifficulty>& c);
  void Update() override;
  void LeftAnim();
  void RightAnim();
  void UpAnim();
  void DownAnim();
  RingPos state() const { return ringpos; }

 private:
  RingPos ringpos = RingPos::Left;
};

class Level18RingMoveMent : public engine::Component {
  ENGINE_COMPONENT(Level18RingMoveMent)

 public:
  enum class Direction { Left = 0, Right = 1, Up = 2, Down = 3 };
  engine::Ref<engine::Node> ring3, ring4, ring5;

  static void describe(engine::ClassBuilder<Level18RingMoveMent>& c);
  void Update() override;
  void UpAnim();
  void DownAnim();
  Direction state() const { return direction; }

 private:
  Direction direction = Direction::Left;
};

/// One ring's own motion about the place it starts at, along its own axes: a slide sideways (x),
/// a bob (y), a spin about its vertical axis, or a circle in its own plane (x and y).
class RingMover : public engine::Component {
  ENGINE_COMPONENT(RingMover)

 public:
  enum class TMotion { Slide, Bob, Spin, Circle };
  TMotion motion = TMotion::Slide;
  float amplitude = 10.0f;  ///< m from the start place (Slide, Bob), the radius (Circle)
  float period = 6.0f;      ///< s for one full swing, turn or circle; must be above 0
  float phase = 0.0f;       ///< 0..1 of a period at the start

  static void describe(engine::ClassBuilder<RingMover>& c);
  void Start() override;
  void Update() override;

  /// False for a period that cannot move the ring (zero, negative, not finite): it stands still.
  bool valid() const;
  /// How far from its start place the ring is `t` seconds into the motion, in its parent's frame.
  engine::Vector3 offsetAt(float t) const;
  /// Its place `t` seconds into the motion, in its parent's frame; s of motion so far.
  engine::Vector3 localPlaceAt(float t) const { return start_ + offsetAt(t); }
  float elapsed() const { return t_; }

 private:
  engine::Vector3 start_, right_, up_;
  float t_ = 0.0f;
  bool started_ = false;
};

}  // namespace game

#pragma once
// A stand-in pilot for level validation: each frame it finds what the level asks for next (the
// target ring, the active checkpoint, the landing strip, the finish) and flies there through the
// player's own inputs: the gear lever keys, the on-screen stick (or the arrow axes) and the brake.
// Once the plane is damaged it makes for the landing zone the damage shows, as the player is told.
#include <string>

#include "engine/input/InputBackend.h"
#include "engine/math/Vector3.h"

namespace app {

class Autopilot : public engine::InputBackend {
 public:
  /// What the pilot is after now; `kind` is "", "ring", "checkpoint", "landing" or "finish".
  struct Target {
    std::string kind;
    std::string path;        ///< the target node's path
    engine::Vector3 point;   ///< where to pass, world (a moving ring: where it will be)
    engine::Vector3 centre;  ///< where the target is now
    engine::Vector3 along;   ///< the direction to pass in (zero: any)
    float ground = 0.0f;     ///< landing: the strip's top, m
  };

  const Target& target() const { return target_; }
  /// m, the nearest the plane came to the current target so far.
  float nearest() const { return nearest_; }
  /// m, the nearest the plane came to the target before the current one; -1 when it was given
  /// up, not passed (the damaged plane leaves the course to land).
  float passedAt() const { return passedAt_; }
  /// The gear the pilot wants and the stick it holds, for the report.
  int wantedGear() const { return wantGear_; }

 protected:
  void poll() override;

 private:
  void findTarget();
  void steer(const engine::Vector3& aim, float wantSlope);
  void setGear(int gear);
  engine::Vector3 landingAim(float& slope) const;
  void hold(float h, float v);

  Target target_;
  float nearest_ = 1e9f;
  float passedAt_ = 0.0f;
  int wantGear_ = 0;
  long long frame_ = 0;
  bool keyHeld_ = false;
};

}  // namespace app

#pragma once
// A control scheme beside an aircraft's GAircraft: each physics step it computes automatic
// aileron, elevator, rudder and throttle commands (levelling, heading and height hold, flying to
// a target node, following the pointer), blends them with the aircraft's own channel outputs and
// publishes the blends in the registry ("cailerons", "celevator", "crudder", "cthrottle") or
// writes them into the aircraft's channels. Pivots and drives that read those names follow.
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"

namespace kit {

class GAircraft;

class GAircraftController : public engine::Component {
  ENGINE_COMPONENT(GAircraftController)
 public:
  enum class TAircraftControllerType : std::int32_t {
    bypass = 0, helicopter_autolevel = 1, airplane_autolevel = 2, airplane_goto = 3, airplaned_goto = 4,
    airplane2_goto = 5, airplaned = 6, airplane_fast_autolevel = 7, basic_touch_control = 8, airplanep_goto = 9,
  };
  static void describe(engine::ClassBuilder<GAircraftController>& c);
  static const char* fromType(TAircraftControllerType t);
  /// The scheme of a name as fromType spells it; false for an unknown name.
  static bool toType(std::string_view name, TAircraftControllerType& out);

  TAircraftControllerType type = TAircraftControllerType::bypass;
  std::string targetNode = "Write here the name of the target node";
  float pitchLimit = 25.0f;      ///< degrees, bound of the target elevation
  float pitchMultiplier = 2.0f;
  float yawLimit = 55.0f;        ///< degrees, bound of the target bearing
  float yawMultiplier = 1.5f;
  float rollLimit = 45.0f;       ///< degrees; the goto schemes' aileron gain is rollLimit / 45
  float rollMultiplier = 1.5f;   ///< read by no scheme

  void Start() override;
  void FixedUpdate() override;
  /// One scheme step against `aircraft` (what FixedUpdate runs).
  void step(GAircraft& aircraft);
  /// The working values as the camera accessory's status line shows them.
  std::string statusLine() const;

  GAircraft* aircraft() const { return aircraft_.get(); }
  engine::Node* target() const { return target_.get(); }
  void setTarget(engine::Node* n) { target_.reset(n); }

  // Working values, public for the tools and tests.
  float auto_ailerons = 0.0f, auto_elevator = 0.0f, auto_rudder = 0.0f, auto_throttle = 0.0f;
  float auto_ailerons_filtered = 0.0f, auto_elevator_filtered = 0.0f, auto_rudder_filtered = 0.0f,
        auto_throttle_filtered = 0.0f;
  float auto_ailerons_filter_coeficient = 0.01f, auto_elevator_filter_coeficient = 0.01f,
        auto_rudder_filter_coeficient = 0.01f, auto_throttle_filter_coeficient = 0.01f;
  float auto_rudder_target = 0.0f;    ///< degrees, the heading to hold
  float auto_throttle_target = 0.0f;  ///< world height to hold, set where the pilot leaves it

 private:
  void headingHold(float h, float k);
  void heightHold(const GAircraft& a, float y, float vy, bool pilotClimbs, bool rotor);
  void filterCommands(bool first);
  void targetAngles(const engine::Vector3& d, float& elevation, float& bearing) const;
  void pointerRollPitch(GAircraft& a, float mx, float my, float q, float p);

  engine::Ref<GAircraft> aircraft_;
  engine::Ref<engine::Node> target_;
  float epsilon_ = 0.0f, beta_ = 0.0f;  ///< degrees: the target's elevation and bearing
  float p_ = 0.0f, h_ = 0.0f, q_ = 0.0f;  ///< degrees: the working pitch, heading and roll
  bool engaged_ = false;                   ///< the scheme has run a step
  TAircraftControllerType lastType_ = TAircraftControllerType::bypass;  ///< the scheme of the last step
  bool settling_ = false;                  ///< the held height follows the aircraft until it levels off
  float holdTrim_ = 0.5f;                  ///< the height hold's integrated throttle
  float lastPilotThrottle_ = 0.0f;         ///< the pilot's throttle value at the previous step
};

}  // namespace kit

#pragma once
// The arcade flight of the player's plane on the node "plane": a heading, a climb command and a
// scalar speed chosen by the gear lever, written into the rigid body's velocity on every physics
// step, with the plane turned to face along it. It also reacts to the level's tagged volumes.
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {
class AudioSource;
class GUIText;
class Rigidbody;
class Text;
class TouchController;
}  // namespace engine

namespace game {

class GameLogic;

class PlaneController : public engine::Component {
  ENGINE_COMPONENT(PlaneController)

 public:
  // Class-wide plane state, shared without references.
  static float speed;          ///< m/s along the flight path; never below -3
  static int gearLevel;        ///< 0..4, set by the gear lever
  static bool isAirField;      ///< on the runway (ground regime)
  static bool isTakeOff;
  static bool dead;            ///< crashed at a speed-limit zone
  static float initPlanePosY;  ///< m, ground height of the plane's origin

  // Designer settings.
  float heightDamping = 2.0f;     ///< per s
  float steerDamping = 3.0f;      ///< per s
  float speedDamping = 2.0f;      ///< target engine pitch and volume
  float planeHorRotation = 2.5f;  ///< degrees of bank per degree/s of turn rate
  float horSens = 2.0f;           ///< degrees/s of heading at full steering
  float verSens = 2.0f;           ///< climb command at full pitch
  std::vector<engine::Ref<engine::Node>> wings;
  std::vector<engine::Ref<engine::Node>> wingTrail;  ///< trail nodes, switched on at high speed
  engine::Ref<engine::TouchController> ctrl;
  engine::AssetRef engineLowSpeedSound, engineHighSpeedSound, engineFailSound, crashSound;
  engine::Ref<engine::AudioSource> engineAudioSource, otherAudioSource;
  engine::Ref<engine::GUIText> UPtext;  ///< the "UP!" prompt
  engine::Ref<engine::Text> ringNotify;  ///< the waypoint notice
  engine::Ref<engine::Node> SlowSpeedNotify, FinalCam, CameraMission;
  engine::Ref<engine::Node> FireParticle, MedicKit, WaterParticle;
  engine::Ref<engine::Node> SpeedBostButton, SpeedDownButton;
  engine::Ref<engine::Node> TiltButtonOn, TiltButtonOff, TiltOnCube, TiltOffCube;
  engine::Ref<engine::Node> DamageCube, DamageButton, GearArrow;

  // Internal state.
  float plannedHeight = 0.0f;
  float latestplannedHeight = 0.0f;
  float plannedSteer = 0.0f;  ///< degrees/s
  float plannedSpeed = 0.0f;  ///< m/s
  float height = 0.0f;
  float steer = 0.0f;         ///< degrees/s
  engine::Vector3 dir{0.0f, 0.0f, 1.0f};
  engine::Vector3 initAccel;
  bool show_flag = false;
  float ShowTime = 0.0f;      ///< s, age of the "UP!" prompt
  bool tiltStop = true;
  bool titl_X = false;
  bool tilt_Y = true;
  bool isOpendWheel = true;
  std::string UPtextString;      ///< what the "UP!" prompt shows (also without its text node)
  std::string ringNotifyString;  ///< what the waypoint notice shows
  bool trailsOn = false;

  static void describe(engine::ClassBuilder<PlaneController>& c);
  static void resetStatics();

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  void TiltOn();
  void TiltOff();
  void TiltStop();
  void SpeedboosterUp();
  void SpeedboosterDown();
  void SpeedBostButtnEnable();
  void SpeedBostButtnDisable();
  void ResetUp();
  void HidePanel();
  void CamMission();
  void ComplteFinal();
  void Calculate();
  void ReadKeybordInput();
  /// The start-up reset, facing along `startPos`'s forward direction.
  void SetupPlane(engine::Node* startPos, engine::Node* targets);

  float getForwardSpeed() const { return ForwardSpeed; }
  void setForwardSpeed(float v) { ForwardSpeed = v; }

 private:
  void resetPlane();
  void engineSound(float dt);
  void animateWings();
  void spawn(const engine::Ref<engine::Node>& templ);
  void crash();
  engine::Rigidbody* body() const;
  float stickAxis(const char* name) const;
  static void show(const engine::Ref<engine::Node>& n, bool on);
  void setUpText(const std::string& text);
  void setRingNotify(const std::string& text);

  engine::Ref<GameLogic> logicRef_;
  float ForwardSpeed = 0.0f;
};

}  // namespace game

#pragma once
// The kit aircraft: the component on the node that carries the aircraft's rigid body. At start it
// reads the part nodes below it into fixed part lists; on every physics step it runs the stages of
// its pipeline in a fixed order. Each stage lives in its own source file (GAircraft<Stage>.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"
#include "engine/time/Time.h"
#include "kit/aero/LiftDrag.h"
#include "kit/aero/TrailRing.h"
#include "kit/aero/Vibration.h"
#include "kit/controls/InputChannels.h"
#include "kit/core/AssemblyTrace.h"
#include "kit/core/LabeledSurfaceDescs.h"
#include "kit/core/StepPrefetch.h"


namespace kit {

// The lift-and-drag settings and state and the vibrator bank are part of the aircraft under their
// own names.
class GAircraft : public engine::Component,
                  public LiftDragSettings,
                  public LiftDragState,
                  public AircraftVibration,
                  public InputChannels {
  ENGINE_COMPONENT(GAircraft)
 public:
  enum class TCrashType : std::int32_t { none = 0, airplane = 1, helicopter = 2 };

  GAircraft();
  static void describe(engine::ClassBuilder<GAircraft>& c);

  // ---- Class-level state, shared by every aircraft -------------------------------------------
  /// The first aircraft that started; the keyed number and text lookups log through it.
  static engine::Ref<GAircraft> singleton;
  /// Shared volume factor of the aircraft sounds.
  static float globalVolume;
  /// Set while an aircraft was just placed or runs its first steps: this step has no motion history.
  static bool GAircraftDropPointVelocity;
  /// Suspends all per-step and per-frame work of every aircraft.
  static bool isSimulationPaused;
  /// Additionally freezes every aircraft's rigid body (made kinematic).
  static bool isPhysicsPaused;
  /// When set, assembly records which name tokens it read (the kit inspector).
  static AssemblyTrace* assemblyTrace;
  /// Back to the state of a fresh process.
  static void resetStatics();

  // ---- General settings -----------------------------------------------------------------------
  bool globalRenderPhysicSurfaces = true;  ///< off: renderers of surface and drive nodes switched off
  bool globalRenderForceVectors = true;
  bool globalApplyForceVectors = true;     ///< off: lift and drag computed but not applied
  float height = 0.0f;                     ///< m, altitude offset for air density and the altimeter
  float globalSimulationScale = 1.0f;      ///< world units per simulation metre, 0.001 to 1000
  static constexpr float kMinSimulationScale = 0.001f;
  static constexpr float kMaxSimulationScale = 1000.0f;
  /// m, local: a centre-of-mass marker farther out on any axis is ignored.
  static constexpr float kMaxCenterOffset = 10000.0f;
  /// What the last start sequence brought into range (settings a file gave out of bounds).
  std::vector<std::string> settingNotes;
  bool globalDebugNodes = true;            ///< assembly diagnostics in the engine log
  bool globalDebugMore = true;
  bool initializeLineRenderers = true;     ///< discovery adds line-drawing components, trails exist

  // ---- Lifecycle state ------------------------------------------------------------------------
  engine::Vector3 rigidbodyVelocity{};            ///< m/s, sampled at the start of this step
  engine::Vector3 rigidbodyVelocity_lastValue{};  ///< m/s, previous step's sample
  bool wasPaused = false;                         ///< this aircraft froze its body for isPhysicsPaused
  int simulationFirstFrames = 1;                  ///< initial drop steps without forces
  bool simulationFirstFrames_complete = false;
  bool simulationForcesActive = false;            ///< the parts may apply forces this step

  // ---- Kinetics (inertia shaping) -------------------------------------------------------------
  engine::Vector3 kineticsInertiaTensor_original{};  ///< kg·m², the body's own tensor at start
  engine::Vector3 kineticsInertiaTensor_tmp{};
  engine::Vector3 kineticsInertiaTensor_lastValue{};  ///< kg·m², what the kit last wrote
  /// kg·m²; zero at start takes the body's own; another value set from outside becomes the base.
  engine::Vector3 kineticsInertiaTensor{};
  engine::Vector3 kineticsInertiaTensorScale{1.0f, 1.0f, 1.0f};
  engine::Vector3 kineticsMassRedistribution{1.0f, 1.0f, 1.0f};  ///< per-axis weights of the extents
  float tmp_x2 = 1.0f, tmp_y2 = 1.0f, tmp_z2 = 1.0f;               ///< m², squared body extents

  // ---- Body and centre of mass (written at start) ---------------------------------------------
  engine::Vector3 center{};  ///< m, centre of mass in the aircraft's local frame
  float body_min_x = 0.0f, body_max_x = 0.0f;  ///< m, box of the surface nodes' origins, local
  float body_min_y = 0.0f, body_max_y = 0.0f;
  float body_min_z = 0.0f, body_max_z = 0.0f;
  engine::Vector3 body_center{};
  float body_radius = 0.0f;  ///< m, largest half extent

  // ---- Crash detection ------------------------------------------------------------------------
  float ignoreCrashUntil = 0.0f;  ///< s of real time: no crash tests until then
  bool isCrashed = false;         ///< nothing in the kit clears it
  TCrashType crashType = TCrashType::airplane;
  float crashAccelerationFlippedThreshold = 0.02f;  ///< m/s per step
  float crashAcceleration1Threshold = 9.5f;         ///< m/s per step
  float crashAcceleration1HoldTime = 1.0f;          ///< s
  float crashAcceleration2Threshold = 40.0f;        ///< m/s per step
  float crashAcceleration2HoldTime = 0.1f;          ///< s
  float crashAcceleration1HoldTime_count = 0.0f;
  float crashAcceleration2HoldTime_count = 0.0f;

  // ---- Public state written by the stages, read by other components ---------------------------
  float speed = 0.0f;                    ///< world units/s over the ground, filtered (pivots stage)
  engine::Vector3 speed_lastPosition{};  ///< world, previous step
  float speed_filter = 0.05f;
  // stall, the surface areas, distanceToGround and yPositionOfGround: LiftDragState (base).
  // The input channels and their settings: InputChannels (base).
  std::string inputThrottleNitroSoundNodeName = "sound_nitro";
  // Gauges (pivots stage).
  float gaugesShaft_output = 0.0f;  ///< degrees
  float gaugesAltimeter_output = 0.0f;
  float gaugesVario_output = 0.0f;
  float gaugesRpm_output = 0.0f;
  float gaugesAirspeed_output = 0.0f;
  float gaugesHeading_output = 0.0f;  ///< degrees
  float gaugesGs_output = 0.0f;   ///< vertical velocity change per step, units/s
  float gaugesHGs_output = 0.0f;  ///< lateral velocity change per step, units/s
  bool gaugesAltimeterGenerate = true;
  bool gaugesVarioGenerate = true;
  bool gaugesRpmGenerate = true;
  bool gaugesAirspeedGenerate = true;
  bool gaugesHeadingGenerate = true;
  bool gaugesGsGenerate = true;
  float gaugesVario_lastValue = 0.0f;     ///< altitude at the previous step
  float gaugesRpm_lastValue = 0.0f;       ///< shaft angle at the previous step
  engine::Vector3 gaugesGs_lastValue{};  ///< body velocity at the previous step

  // ---- Part lists: fixed arrays allocated when discovery starts -------------------------------
  static constexpr int surfaces_maxcount = 100;
  static constexpr int labeled_surfaces_maxcount = 100;
  static constexpr int surfacepivots_maxcount = 100;
  static constexpr int labeled_surfacepivots_maxcount = 100;
  static constexpr int labeled_surfacemisc_maxcount = 100;
  static constexpr int surfacedrives_maxcount = 100;
  static constexpr int labeled_surfacedrives_maxcount = 100;
  static constexpr int surfacetrails_maxcount = 100;
  static constexpr int labeled_surfacetrails_maxcount = 100;
  static constexpr int surfacetrails_points = 300;

  std::vector<engine::Ref<GSurface>> surfaces;
  int surfaces_count = 0;
  std::vector<LabeledSurfaceDesc> labeled_surfaces;
  int labeled_surfaces_count = 0;
  std::vector<engine::Ref<GPivot>> surfacepivots;
  int surfacepivots_count = 0;
  std::vector<LabeledSurfacePivotDesc> labeled_surfacepivots;
  int labeled_surfacepivots_count = 0;
  std::vector<LabeledSurfaceMiscDesc> labeled_surfacemisc;
  int labeled_surfacemisc_count = 0;
  std::vector<engine::Ref<GDrive>> surfacedrives;
  int surfacedrives_count = 0;
  std::vector<LabeledSurfaceDriveDesc> labeled_surfacedrives;
  int labeled_surfacedrives_count = 0;
  std::vector<engine::Ref<GTrail>> surfacetrails;
  int surfacetrails_count = 0;
  std::vector<LabeledSurfaceTrailDesc> labeled_surfacetrails;
  int labeled_surfacetrails_count = 0;

  bool initializeLineRenderersHold = true;
  static constexpr int surfacetrails_interval_maxcount = 3;  ///< the heads advance every this many steps
  int surfacetrails_interval_count = 0;                     ///< steps left until the next advance
  /// World units added once to every emitted point but the head in the next trail stage.
  engine::Vector3 addTrails_value{};
  std::vector<TrailWash> trailWash;  ///< the labeled drives' wash, sized at start
  /// Pushes every dropped smoke point (not the heads) by `delta` in the next trail stage; calls
  /// add up. A non-finite delta is refused with a log line.
  bool addTrails(const engine::Vector3& delta);
  engine::LineMaterial tmp_lineRenderer_material;  ///< force-vector lines
  engine::Ref<engine::AudioSource> nitroSound;     ///< found by node name at start

  // ---- Lift and drag, wind and vibration (kit/aero) ------------------------------------------
  using TSurfaceMethod = kit::TSurfaceMethod;
  using TGroundEffectType = kit::TGroundEffectType;
  using VibratorDesc = kit::VibratorDesc;
  using VibratorSubvibratorDesc = kit::VibratorSubvibratorDesc;
  float kineticsGroundEffectForce = 0.0f;   ///< written by the rotor drives, read by ground effect
  // The arcade rotor's five filtered force terms and its filtered forward airspeed, shared by all
  // basic rotors of the aircraft.
  float engine_force_common_filtered = 0.0f, engine_force_pitch_filtered = 0.0f,
        engine_force_roll_filtered = 0.0f, engine_force_yaw_filtered = 0.0f, engine_force_dumper_filtered = 0.0f;
  float overspeed_tmp_z_filtered = 0.0f;  ///< m/s
  float overspeed_tmp_z_filter = 0.45f;
  std::unique_ptr<LiftDragModel> liftDragModel;  ///< the surfaces as flat records, built at start
  engine::KeyCode inputThrottleKeyForEngineToggle = engine::KeyCode::F4;  ///< flips every drive's `powered`
  // Registry names built at start, so that the step builds no text: each drive's
  // shaftOutputPivotId + ".rpm" (components first), each misc node's pivotId + ".rpm".
  std::vector<std::string> driveRpmNames;
  std::vector<std::string> miscRpmNames;
  std::vector<WashSource> liftDragWash;          ///< propeller wash sources, sized at start
  /// The lines a step reads, fetched while the aircraft stepped before this one steps.
  StepPrefetch stepPrefetch;
  /// Gathers stepPrefetch's lines (end of the start sequence).
  void collectStepLines();
  static void describeLiftnDrag(engine::ClassBuilder<GAircraft>& c);
  static void describeInput(engine::ClassBuilder<GAircraft>& c);
  static void describePivots(engine::ClassBuilder<GAircraft>& c);

  // ---- Entry points ---------------------------------------------------------------------------
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  /// Runs the start sequence again: rebuilds the part lists and the body box.
  void Restart();
  /// True once a start sequence found a rigid body and ran discovery.
  bool assembled() const { return assembled_; }

  // ---- Placement: every form ends in the first ------------------------------------------------
  bool placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, bool applySpeed, float newSpeed,
               bool applyThrottle, float startThrottle);
  bool placeAt(engine::Node* reference, bool applySpeed, float newSpeed, bool applyThrottle, float startThrottle);
  bool placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, bool applySpeed, float newSpeed);
  bool placeAt(engine::Node* reference, bool applySpeed, float newSpeed);
  bool placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, bool applySpeed, float newSpeed,
               bool applyThrottle);
  bool placeAt(engine::Node* reference, bool applySpeed, float newSpeed, bool applyThrottle);
  bool placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, bool applySpeed,
               bool applyThrottle, float startThrottle);
  bool placeAt(engine::Node* reference, bool applySpeed, bool applyThrottle, float startThrottle);
  bool placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, float newSpeed,
               float startThrottle);
  bool placeAt(engine::Node* reference, float newSpeed, float startThrottle);
  bool placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, float newSpeed);
  bool placeAt(engine::Node* reference, float newSpeed);
  bool placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles);
  bool placeAt(engine::Node* reference);

  /// A one-second grace for the crash detector.
  void ignore_check_simulation_broken();

  /// The GAircraft of `obj`, else of its parents up to `maxdeep` levels; null when none.
  static GAircraft* findGAircraft(engine::Node* obj, int maxdeep);

  /// World distance between the node's local probes on X (Y, Z), in simulation units.
  float calcXScale(engine::Node& obj) const;
  float calcYScale(engine::Node& obj) const;
  float calcZScale(engine::Node& obj) const;

  // ---- Name-label grammar ---------------------------------------------------------------------
  static bool FindIsSet(std::string_view s, std::string_view prefix, std::string_view suffix);
  static bool FindFloat(std::string_view s, std::string_view prefix, std::string_view suffix, float& value);
  static bool FindString(std::string_view s, std::string_view prefix, std::string_view suffix, std::string& value);
  static bool FindBool(std::string_view s, std::string_view prefix, std::string_view suffix, bool& value);
  static bool FindIsSetIgnoreCase(std::string_view s, std::string_view prefix, std::string_view suffix);
  static bool FindFloatIgnoreCase(std::string_view s, std::string_view prefix, std::string_view suffix, float& value);
  static bool FindStringIgnoreCase(std::string_view s, std::string_view prefix, std::string_view suffix,
                                   std::string& value);
  static bool FindBoolIgnoreCase(std::string_view s, std::string_view prefix, std::string_view suffix, bool& value);
  bool ReplaceIsSetIgnoreCase(std::string_view s, std::string_view id);
  static float ReplaceFloatIgnoreCase(std::string_view s, std::string_view id, float defaultvalue);
  static std::string ReplaceStringIgnoreCase(std::string_view s, std::string_view id, std::string_view defaultvalue);
  bool ReplaceBoolIgnoreCase(std::string_view s, std::string_view id, bool defaultvalue);
  /// Writes `msg` to the engine log while globalDebugNodes is on; true when written.
  bool log(std::string_view msg) const;
  /// A label token: present anywhere in the name, compared exactly.
  static bool hasLabel(std::string_view s, std::string_view label);
  /// The platform's default float-to-text form used by the diagnostic lines.
  static std::string floatText(float v);

  // ---- Pipeline stages, in the order of a physics step ----------------------------------------
  bool checkPausedStatus();
  void StartKinetics();
  void ProcessKinetics();
  void ProcessInput();
  void ProcessDrives();
  void ProcessLiftnDrag();
  void ProcessLiftnDrag_in_update();
  void ProcessPivots();
  void ProcessTrails();
  void checkBreakOnFixedUpdate();
  /// Brings every drive to `throttle` at once (placement with a start throttle).
  void SetDrives(float throttle);
  /// A main rotor's gyroscopic lag: the aircraft turns towards the rotor's previous axis.
  void gyroscopicLag(GDriveFields& d, engine::Node& rotor);
  /// One step of the arcade rotor `rotor_basic` at `rotor`, with the air `tmp_v` met there
  /// (m/s) and the side cyclic w.
  void basicRotor(GDriveFields& d, engine::Node& rotor, const engine::Vector3& tmp_v, float u, float w);
  /// The air a drive at `p` meets (m/s, divided by the simulation scale), from the body's motion,
  /// the negated wind `negWind` and the ground's cushion; zero while the aircraft is placed.
  engine::Vector3 airAt(const GDriveFields& d, const engine::Vector3& p, const engine::Vector3& negWind) const;
  // Start hooks of the stages, run at the end of the start sequence, after discovery.
  void StartInput();
  void StartDrives();
  void StartLiftnDrag();
  void StartPivots();
  void StartTrails();

  // ---- Discovery ------------------------------------------------------------------------------
  void FindNodes(engine::Node& e, int r);
  void FindNodes2ndPass(engine::Node& e, int r);
  void SortCameras();

  engine::Rigidbody* rigidbody() const;

 private:
  // Four stages of a step ask for the wind and the vibration at the aircraft, and get the same
  // answer each time: within FixedUpdate the first answer is kept. Outside it (a stage run on
  // its own) each ask goes through.
  engine::Vector3 stepWind(const engine::Vector3& at) {
    return stepAir_.windKnown && stepAir_.windAt.sameBits(at) ? stepAir_.wind : askWind(at);
  }
  engine::Vector3 stepVibration() { return stepAir_.vibrationKnown ? stepAir_.vibration : askVibration(); }
  engine::Vector3 askWind(const engine::Vector3& at);
  engine::Vector3 askVibration();
  struct StepAir {
    bool stepping = false;
    bool windKnown = false, vibrationKnown = false;
    engine::Vector3 windAt, wind, vibration;
  } stepAir_;

  void runStartSequence();
  void boundSettings();
  void extendBodyBox(engine::Node& n);
  void setSurfaceScales(GSurfaceFields& s, engine::Node& n);
  engine::LineRenderer* lineRendererFor(engine::Node& n);
  void readSurfaceParameters(LabeledSurfaceDesc& d, engine::Node& n);
  void readPivotParameters(LabeledSurfacePivotDesc& d, engine::Node& n);
  void readDriveParameters(LabeledSurfaceDriveDesc& d, engine::Node& n);
  void prepareTrailLine(engine::Node& n, GTrailFields& trail);

  // Placement probes of calcXScale and friends, local to the measured node.
  engine::Vector3 calcXScale_xp, calcXScale_xn, calcYScale_yp, calcYScale_yn, calcZScale_zp, calcZScale_zn;
  bool assembled_ = false;
  mutable engine::Ref<engine::Rigidbody> body_;

  // The physics step in which an aircraft last saw the drop flag: the flag is cleared at the end
  // of each aircraft's step, so the others stepped in the same physics step take it from here.
  static const engine::Clock* dropClock_;
  static long long dropStep_;
  static bool inDropStep();
  static void noteDropStep();
};

/// The aircraft under its second name; behaves identically.
class GSurfaceManager : public GAircraft {
  ENGINE_COMPONENT(GSurfaceManager)
 public:
  using BaseComponent = GAircraft;
};

}  // namespace kit

#pragma once
// Lift and drag of an aircraft's surfaces. Each surface is a box on its node's local axes; every
// physics step measures the flow over it, computes drag on the faces that meet the flow and lift
// along the node's up, filters and limits the forces, and sums them for the rigid body.
//
// The step runs over flat records gathered when the aircraft starts: resolved coefficients,
// the mask of switched-on faces, areas and a pointer to the node's transform. It looks nothing up
// by name, makes no virtual call and allocates nothing. A record is resolved again only when
// the settings it came from change. The arithmetic runs block by block, eight records at a time,
// in passes over one short array per quantity (structure of arrays), which the compiler turns
// into vector code; what only some surfaces need (laminar analysis, ground effect, other speed
// exponents) is a scalar pass over those.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "kit/aero/GSurface.h"
#include "kit/aero/SurfaceShapes.h"

namespace engine {
class LineRenderer;
class Node;
class Object;
struct LineMaterial;
class Transform;
template <class T>
class Ref;
}

// The passes over the lanes are built twice on x86-64 Linux, for AVX2 and for the baseline, and
// the loader picks one for the machine. Both do the same IEEE operations lane by lane (no fused
// multiply-add), so the results are the same bits.
#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#define KIT_LANE_PASS __attribute__((target_clones("avx2", "default")))
#else
#define KIT_LANE_PASS
#endif

namespace kit {

class StepPrefetch;

/// How a surface's velocity is measured.
enum class TSurfaceMethod : std::int32_t {
  rigidbodyGetPointVelocity = 0,
  rigidbodyGetPointVelocityWithPropwash = 1,
  deltaFiltered = 2,
  deltaFilteredWithPropwash = 3,
};

enum class TGroundEffectType : std::int32_t {
  none = 0, airplane = 1, airplanesoft = 2, airplanesoft2 = 3, helicopter = 4, helicoptersoft = 5, hovercraft = 6,
};

/// The aircraft's designer settings of lift and drag (GAircraft carries them under these names).
struct LiftDragSettings {
  float globalDragMultiplier = 10.0f;
  float globalLiftMultiplier = 10.0f;
  TSurfaceBehaviourType globalDefaultBehaviour = TSurfaceBehaviourType::default_behaviour;
  bool globalAnalysisLaminarEnabled = true;
  float globalAnalysisLaminarStallMultiplier = 1.0f;
  float globalAnalysisLaminarStallExponent = 1.65f;
  TSurfaceShapeType globalShapeDefaultSurface = TSurfaceShapeType::plane;
  std::string globalShapeDefaultSurfaceParameter;
  float globalDefaultLaminarLimitAngle = 15.0f;    ///< degrees
  float globalDefaultTurbulentLimitAngle = 35.0f;  ///< degrees
  float globalDefaultStallLimitAngle = 33.0f;      ///< degrees
  TSurfaceMethod kineticsSurfaceMethod = TSurfaceMethod::deltaFilteredWithPropwash;
  float kineticsSurfaceDeltaFilter = 0.0f;
  float kineticsPropwashLimit = 0.25f;
  float kineticsPropwashMultiplier = 1.05f;
  bool kineticsFiltersEnabled = true;
  float kineticsDragFilter = 1.0f;  ///< weight of the new force, per step
  float kineticsLiftFilter = 1.0f;
  float kineticsDragForceByMassUnitLimit = 1000000.0f;  ///< N per kg
  float kineticsLiftForceByMassUnitLimit = 1000000.0f;  ///< N per kg
  TGroundEffectType kineticsGroundEffect = TGroundEffectType::none;
  int kineticsGroundEffectLayermask = ~((1 << 0) | (1 << 1) | (1 << 2) | (1 << 4));  ///< layers the probe hits
  float kineticsGroundEffectProbeMinDistance = 0.01f;  ///< m below the centre of mass
  float kineticsGroundEffectProbeMaxDistance = 20.0f;  ///< m
  float kineticsGroundEffectMaxValue = 10.0f;
  float kineticsGroundEffectCoeficient = 0.01f;
  float kineticsGroundEffectCoeficientDistance = 10.0f;  ///< m
  float kineticsAngularVelocityFilter = 1.0f;
  float kineticsAngularVelocityLimit = 2.0f;  ///< rad/s
};

/// What the lift-and-drag stage leaves for the rest of the aircraft each step.
struct LiftDragState {
  float airdensity = 1.196f;  ///< kg/m³
  float kdrag = 0.0f;
  float klift = 0.0f;
  engine::Vector3 neg_windspeed{};  ///< m/s: −wind − vibration offset
  float distanceToGround = 1000000000.0f;  ///< m
  float yPositionOfGround = 0.0f;          ///< m, world y of the last probe hit
  float stalled_surfaces = 0.0f;  ///< m², area
  float laminar_surfaces = 0.0f;
  float analysis_surfaces = 0.0f;
  float total_surfaces = 0.0f;
  float stall = 0.0f;  ///< share of the analysed area that is stalled
  float max_magnitude = 0.1f;      ///< N, scale of drawn force lines
  float max_magnitude_now = 0.0f;  ///< N
  float kineticsPropwash_internal = 0.0f;  ///< m/s, wash at the last surface
  engine::Vector3 kineticsAngularVelocity_lastValue{};  ///< rad/s, filtered each frame
  // The last surface's working values, for diagnostics.
  float tmp_x = 0.0f, tmp_y = 0.0f, tmp_z = 0.0f;  ///< m/s, local flow
  float ProcessLiftnDragOfElement_klift = 1.0f;
  float ProcessLiftnDragOfElement_turbulencex = 0.0f, ProcessLiftnDragOfElement_turbulencey = 0.0f,
        ProcessLiftnDragOfElement_turbulencez = 0.0f;
  float ProcessLiftnDragOfElement_kturbulencex = 1.0f, ProcessLiftnDragOfElement_kturbulencey = 1.0f,
        ProcessLiftnDragOfElement_kturbulencez = 1.0f;
  // Sum of this step's applied surface forces (world, N) and their torque about the centre of
  // mass (N·m); what the second pass hands to the rigid body.
  engine::Vector3 appliedForce{};
  engine::Vector3 appliedTorque{};
  engine::Vector3 totalLift{};  ///< N, stored lift of all surfaces
  engine::Vector3 totalDrag{};  ///< N
};

/// A propeller whose wash blows over the surfaces (a labeled drive with its wash on).
struct WashSource {
  engine::Vector3 position, right, up, forward;  ///< world frame
  float bladeWashSpeed = 0.0f;                   ///< m/s, written by the drives
};

/// Everything the stage needs from the aircraft and the world for one step.
struct LiftDragStep {
  engine::Vector3 aircraftPosition{};  ///< world, m
  engine::Vector3 aircraftForward{0, 0, 1};
  engine::Vector3 bodyVelocity{};         ///< m/s
  engine::Vector3 bodyAngularVelocity{};  ///< rad/s, world
  engine::Vector3 worldCenterOfMass{};
  float bodyMass = 1.0f;  ///< kg
  float height = 0.0f;    ///< m, altitude offset of the aircraft
  float globalSimulationScale = 1.0f;
  float fixedDeltaTime = 0.02f;  ///< s
  bool dropPointVelocity = false;
  bool simulationForcesActive = false;
  bool globalApplyForceVectors = true;
  bool forcesHeldOff = false;  ///< the force-off key is held
  bool globalDebugMore = false;
  bool globalRenderForceVectors = false;         ///< draw each surface's force with its line
  const engine::LineMaterial* lineMaterial = nullptr;  ///< the force-line material
  engine::Vector3 wind{};       ///< m/s at the aircraft
  engine::Vector3 vibration{};  ///< m/s, directional offset
  bool groundHit = false;
  float groundDistance = 0.0f;  ///< m, from the probe start
  float groundY = 0.0f;         ///< m, world y of the hit
  float kineticsGroundEffectForce = 0.0f;
  const WashSource* wash = nullptr;
  int washCount = 0;
};

/// Face order everywhere below: X+, X−, Y+, Y−, Z+, Z−.
enum Face : std::uint8_t { kXPos = 0, kXNeg, kYPos, kYNeg, kZPos, kZNeg };

/// One surface's resolved record; the state (last position, stored forces) stays in the
/// surface's own fields.
struct AeroSurface {
  std::shared_ptr<bool> alive;  ///< the owner's liveness: a destroyed surface is skipped
  const engine::Ref<engine::LineRenderer>* line = nullptr;  ///< the surface's line, if any
  float dragCoefficient[6] = {};  ///< by face
  float liftCoefficient[12] = {};  ///< by row of the lift table
  float area[3] = {};              ///< m², across X, Y, Z
  // Per axis and flow sign ([axis][0] positive, [axis][1] negative), summed over the faces and
  // lift terms that are switched on: drag coefficient × area, lift coefficient × area, and how
  // many terms count the axis's area into the statistics.
  float dragCA[3][2] = {};
  float liftCA[3][2] = {};
  float terms[3][2] = {};
  float exponent = 2.0f;
  float propWashFactor = 1.0f;
  std::uint8_t faceOn = 0;   ///< bit per face
  std::uint8_t laminar = 0;  ///< bit per face: laminar analysis asked for
  std::int8_t thinAxis = -1;
  bool debug = false;
  bool quadratic = true;  ///< exponent exactly 2: no pow in the loop
  const std::string* name = nullptr;
};

/// Force-line colours, RGBA.
inline constexpr engine::Color kColorStall{1.0f, 1.0f, 0.6f, 0.25f};
inline constexpr engine::Color kColorRed{0.9f, 0.2f, 0.2f, 0.25f};
inline constexpr engine::Color kColorGreen{0.2f, 0.9f, 0.2f, 0.25f};
inline constexpr engine::Color kColorBlue{0.2f, 0.2f, 0.9f, 0.25f};

class LiftDragModel {
 public:
  static constexpr int kCapacity = 200;  ///< 100 components + 100 labeled surfaces

  void clear();
  int count() const { return count_; }
  const AeroSurface& surface(int i) const { return surfaces_[static_cast<std::size_t>(i)]; }

  /// Flattens one surface (a GSurface or a LabeledSurfaceDesc: both carry GSurfaceFields) on
  /// `node` into the loop's record; `owner` (the component, or the labeled node) going away
  /// switches the record off. The fields stay watched: a change to the shapes, coefficients,
  /// face switches, exponent or wash share is resolved again at the next step. False when full.
  bool add(GSurfaceFields& s, engine::Node& node, const engine::Object& owner, const LiftDragSettings& settings);

  /// Both passes of one physics step: every surface's forces, then their sum for the body.
  void step(const LiftDragStep& in, const LiftDragSettings& settings, LiftDragState& state);
  /// The per-frame filtered copy of the angular velocity.
  static void filterAngularVelocity(const engine::Vector3& angularVelocity, const LiftDragSettings& settings,
                                    LiftDragState& state);

  /// The lines a step reads: the model's arrays, each record's watched fields and node.
  void addStepLines(StepPrefetch& p) const;

  /// Node world position and rotation without building matrices.
  static void worldPose(const engine::Transform& t, engine::Vector3& position, engine::Quaternion& rotation);

 private:
  /// What a surface's record is resolved from; compared byte for byte each step (so a NaN
  /// that stays put is no change), hence zero-filled before it is gathered.
  struct SurfaceInputs {
    TSurfaceShapeType shape[6];
    TSurfaceBehaviourType behaviour[6];
    float customDrag[6];
    float customLift[12];
    float scale[3];
    float area[3];
    float exponent;
    float propWashFactor;
    bool on[6];
    bool thin, positive, negative, debug;
  };
  static void gather(const GSurfaceFields& s, SurfaceInputs& out);
  /// Where a surface's watched settings start: `surfaceEnable` to `surfaceDebug` lie in one piece.
  static const unsigned char* watchedBytes(const GSurfaceFields& s) {
    return reinterpret_cast<const unsigned char*>(&s.surfaceEnable);
  }
  /// Compares record `i`'s watched settings, as words, with the copy taken when it was last
  /// resolved, and takes a new copy when they differ.
  bool watchedChanged(int i);
  /// The record's coefficients, areas and face mask from `f`.
  static void resolve(AeroSurface& a, const SurfaceInputs& f, const LiftDragSettings& settings);
  /// Notes which records are alive and resolves again every one whose inputs changed since the
  /// last look.
  KIT_LANE_PASS void refresh(const LiftDragSettings& settings);

  // The step runs block by block, kBlock records at a time: each quantity of a block is one
  // vector of kBlock floats. The working values live in one scratch block per thread, shared by
  // every aircraft (they are written before they are read in each block), so a step touches the
  // same few kilobytes whatever the fleet; only the resolved constants are kept per record.
  static constexpr int kBlock = 8;
  enum Lane : int {
    kPosX, kPosY, kPosZ,  ///< world position
    kRightX, kRightY, kRightZ, kUpX, kUpY, kUpZ, kFwdX, kFwdY, kFwdZ,
    kLastX, kLastY, kLastZ,  ///< the stored last position
    kVelX, kVelY, kVelZ,     ///< flow over the surface, world
    kFlow0, kFlow1, kFlow2,  ///< the same on the node's axes, simulation units
    kMag0, kMag1, kMag2,     ///< |flow|^(exponent − 1) per axis
    kLam0, kLam1, kLam2,     ///< laminar factor per axis
    kTurb0, kTurb1, kTurb2,  ///< turbulence per axis
    kGround,                 ///< lift factor of the ground effect
    kWash,                   ///< propeller wash, before the simulation scale
    kDragX, kDragY, kDragZ, kLiftX, kLiftY, kLiftZ,  ///< this step's forces, limited
    kDragMag, kLiftMag,  ///< their lengths before the limits
    kCounted0, kCounted1, kCounted2,  ///< area counted into the statistics, per axis
    kKeptDragX, kKeptDragY, kKeptDragZ,  ///< the stored forces: the last step's, then filtered
    kKeptLiftX, kKeptLiftY, kKeptLiftZ,
    kForceX, kForceY, kForceZ,     ///< what the body gets, N
    kTorqueX, kTorqueY, kTorqueZ,  ///< its torque about the centre of mass
    kLaneCount
  };
  /// The resolved constants of a block, kBlock floats each.
  enum Constant : int {
    kDragCA0, kDragCA1, kDragCA2, kDragCA3, kDragCA4, kDragCA5,  ///< [axis·2 + sign]
    kLiftCA0, kLiftCA1, kLiftCA2, kLiftCA3, kLiftCA4, kLiftCA5,
    kTermsArea0, kTermsArea1, kTermsArea2, kTermsArea3, kTermsArea4, kTermsArea5,  ///< [axis·2 + sign]
    kPropWash,
    kConstantCount
  };
  /// A record's local pose, kept per block.
  enum Local : int { kLocalPosX, kLocalPosY, kLocalPosZ, kLocalRotX, kLocalRotY, kLocalRotZ, kLocalRotW, kLocalCount };
  /// Makes room for `records` in the per-record arrays, keeping what they hold.
  void reserveRecords(int records);
  /// Copies record `i`'s resolved constants into its block.
  void loadConstants(int i);
  /// Which records hang right under the shared root, after the node tree changed.
  void findTop();
  struct Sums;    ///< what the blocks add up, block after block
  struct Blocks;  ///< the passes over one block and the thread's scratch block
  /// Every pass of one step over block `b`; its sums go on in `sums`, in record order.
  KIT_LANE_PASS void stepBlock(int b, const LiftDragStep& in, const LiftDragSettings& st, const LiftDragState& state,
                               Sums& sums);
  /// The force lines and the debug lines of a block's `n` records, from its working values `w`.
  void lines(const float* w, int base, int n, const LiftDragStep& in, const LiftDragState& state);
  void debugLine(const AeroSurface& a, const float* w, int j, const engine::Vector3& drag,
                 const engine::Vector3& lift);

  // The laminar-analysis limits of this step, as angles (radians) and as their tangents.
  struct FlowLimits {
    float laminarDeg = -1, turbulentDeg = -1, stallDeg = -1;  ///< what the rest was worked out from
    float laminar = 0, turbulent = 0, stall = 0;
    float tanLaminar = 0, tanTurbulent = 0, tanStall = 0;
    bool tangents = false;  ///< all three limits below 90°: compare tangents, no atan
  };
  FlowLimits limits_;
  std::vector<AeroSurface> surfaces_;
  std::vector<GSurfaceFields*> fields_;       ///< each record's fields, read and written every step
  std::vector<engine::Transform*> transforms_;  ///< each record's node
  std::vector<SurfaceInputs> inputs_;         ///< what each record was resolved from
  /// Words compared from `surfaceEnable` on: the watched settings and the few bytes behind them.
  static constexpr int kWatchWords = 22;
  std::vector<std::uint64_t> watched_;  ///< kWatchWords per record: its watched bytes when resolved
  unsigned long long deathsAt_ = ~0ull;       ///< Object::deathCount() when live_ was last read
  std::vector<std::uint8_t> live_;     ///< this step: the owner is alive (0 past the last record)
  std::vector<std::uint8_t> direct_;   ///< the node hangs right under top_
  std::vector<std::uint8_t> walkers_;  ///< per block: some record does not hang right under top_
  std::vector<float> constants_;       ///< kConstantCount × kBlock floats a block
  /// Each record's local pose (kLocalCount × kBlock floats a block), gathered again only when its
  /// transform's version moved: most surfaces are fixed to the aircraft.
  std::vector<float> locals_;
  std::vector<unsigned long long> localVersions_;  ///< the transform's version() it was gathered at
  int blocks_ = 0;                     ///< blocks the arrays have room for
  const engine::Transform* top_ = nullptr;  ///< the root most records hang under
  unsigned long long treeAt_ = ~0ull;       ///< node-tree change count top_ and direct_ are from
  int laminarRecords_ = 0;       ///< records with a face that asks for the analysis
  int otherExponents_ = 0;       ///< records whose exponent is not 2
  TSurfaceShapeType resolvedParentShape_ = TSurfaceShapeType::plane;
  TSurfaceBehaviourType resolvedParentBehaviour_ = TSurfaceBehaviourType::default_behaviour;
  int count_ = 0;
};

}  // namespace kit

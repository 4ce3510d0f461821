/*
 * Adds up to three channels into one angle per pivot, limits it, stores it in a process-wide map
 * of named floats and turns the pivot's node by it. An `any` channel reads that same map, so one
 * pivot can follow another by its id; if the follower is processed first, it sees the angle of the
 * step before. Settings are meant to pass through sanitize once before the steps begin. The map is
 * shared state without a lock, so its users must not run on two threads at once.
 */
#include "kit/controls/GPivot.h"

#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kit {
namespace {
using Source = GPivot::TAxisSource;

// Indexed by the enum's number: the order must follow TAxisSource from none = 0 to gs = 16, and a
// new source needs its name at the same place.
constexpr const char* kSourceNames[] = {"none", "dummy", "any", "elevator", "ailerons", "rudder",
                                        "gearsdown", "flapsdown", "brakes", "engine", "throttle", "altimeter",
                                        "vario", "rpm", "velocity", "heading", "gs"};

using Registry = std::map<std::string, float, std::less<>>;
// Holds the map by pointer, so that resetAnyPivots can drop it whole and registry() can build a
// new one at the next use.
std::unique_ptr<Registry>& registrySlot() {
  static std::unique_ptr<Registry> r;
  return r;
}
Registry& registry() {
  auto& r = registrySlot();
  if (!r) r = std::make_unique<Registry>();
  return *r;
}

// The loop includes gs, the last source; a source added after it is left out until this bound and
// the one in fromTAxisSource move.
std::vector<std::pair<std::string, int>> sourceNameTable() {
  std::vector<std::pair<std::string, int>> v;
  for (int i = 0; i <= static_cast<int>(Source::gs); ++i) v.emplace_back(kSourceNames[i], i);
  return v;
}
}  // namespace

// The match is exact and case-sensitive, with a few aliases: "gears" and "gearsdown" give the same
// source. "any" is not in the table but reaches `any` through the fallback, as does a misspelled
// name.
Source GPivot::toTAxisSource(std::string_view s) {
  struct Form {
    const char* text;
    Source source;
  };
  static constexpr Form kForms[] = {
      {"none", Source::none},          {"dummy", Source::dummy},         {"elevator", Source::elevator},
      {"elevators", Source::elevator}, {"aileron", Source::ailerons},    {"ailerons", Source::ailerons},
      {"rudder", Source::rudder},      {"gears", Source::gearsdown},     {"gearsdown", Source::gearsdown},
      {"flaps", Source::flapsdown},    {"flapsdown", Source::flapsdown}, {"brakes", Source::brakes},
      {"engine", Source::engine},      {"throttle", Source::throttle},   {"altimeter", Source::altimeter},
      {"vario", Source::vario},        {"rpm", Source::rpm},             {"velocity", Source::velocity},
      {"heading", Source::heading},    {"gs", Source::gs},
  };
  for (const Form& f : kForms)
    if (s == f.text) return f.source;
  registry();
  return Source::any;
}

// Each name returned here goes back to the same source through toTAxisSource, so a valid source
// survives the trip through text.
const char* GPivot::fromTAxisSource(Source s) {
  int i = static_cast<int>(s);
  return i >= 0 && i <= static_cast<int>(Source::gs) ? kSourceNames[i] : "any";
}

// Returns true whether the name was new or replaced. The value is stored unchecked, even when it
// is not finite; angleOf deals with that on reading.
bool GPivot::setAnyPivot(std::string_view pivotName, float pivotValue) {
  Registry& r = registry();
  // std::less<> lets the map compare a string_view with its keys directly; a std::string is built
  // only when a new name goes in.
  auto it = r.find(pivotName);
  if (it == r.end()) r.emplace(std::string(pivotName), pivotValue);
  else it->second = pivotValue;
  return true;
}

float GPivot::getAnyPivot(std::string_view pivotName) {
  Registry& r = registry();
  auto it = r.find(pivotName);
  return it == r.end() ? 0.0f : it->second;
}

// False means the name was not there. After a removal getAnyPivot reads 0, as for a name never
// stored.
bool GPivot::delAnyPivot(std::string_view pivotName) {
  Registry& r = registry();
  auto it = r.find(pivotName);
  if (it == r.end()) return false;
  r.erase(it);
  return true;
}

// Destroys the map itself, so a Registry& taken earlier must not be used afterwards; the functions
// above fetch it anew on each call.
void GPivot::resetAnyPivots() { registrySlot().reset(); }

float GPivot::angleOf(const GPivotFields& p, const PivotSources& s) {
  auto channel = [&](Source src, const std::string& name, float m, float M, float t) -> float {
    switch (src) {
      case Source::dummy: return m;
      case Source::any: {
        const float v = getAnyPivot(name);
        // With equal ends there is no range to interpolate, so the value counts turns from m: v =
        // 0.5, m = M = 0, t = 1 gives 180 degrees. With m = 0, M = 90 the same v gives 45.
        return std::fabs(M - m) < 1e-6f ? (v - m) * 360.0f * t : m + v * (M - m) * t;
      }
      case Source::elevator:
      case Source::ailerons:
      case Source::rudder:
      case Source::gearsdown:
      case Source::flapsdown:
      case Source::brakes:
      // Interpolates from m to M: m = -20, M = 20, t = 1 and a source at 0.75 give 10 degrees.
      case Source::throttle: return m + (M - m) * t * s[src];
      // Taken as degrees directly; the channel's min, max and turns play no part.
      case Source::engine: return s[src];
      case Source::altimeter:
      case Source::vario:
      case Source::rpm:
      case Source::velocity:
      case Source::heading:
      // For a gauge, m is the reading at angle 0, not an angle, and M is unused: a reading of 1500
      // with m = 0 and t = 0.001 gives 540 degrees, one and a half turns.
      case Source::gs: return (s[src] - m) * 360.0f * t;
      default: return 0.0f;
    }
  };
  float a = channel(p.ch1Source, p.ch1SourceName, p.ch1PivotAngleWhenMin, p.ch1PivotAngleWhenMax,
                    p.ch1PivotTurnsPerUnit) +
            channel(p.ch2Source, p.ch2SourceName, p.ch2PivotAngleWhenMin, p.ch2PivotAngleWhenMax,
                    p.ch2PivotTurnsPerUnit) +
            channel(p.ch3Source, p.ch3SourceName, p.ch3PivotAngleWhenMin, p.ch3PivotAngleWhenMax,
                    p.ch3PivotTurnsPerUnit);
  // Tests the sum, so one bad channel zeroes all three. It must come before the limits, because a
  // NaN fails both comparisons and would pass through them; a limitMin of 5 still lifts this 0 to
  // 5.
  if (!std::isfinite(a)) a = 0.0f;  // a registry value or a setting that is no number
  if (a < p.limitMin) a = p.limitMin;
  if (a > p.limitMax) a = p.limitMax;
  return a;
}

void GPivot::ProcessPivot(GPivotFields& p, engine::Node& node, const PivotSources& s) {
  const float a = angleOf(p, s);
  // Stored before the early return below, so readers of the id get a value even when the node is
  // left alone. Pivots with the same id overwrite each other, and the last one processed wins.
  setAnyPivot(p.id, a);
  // The angle adds to the offset of its own axis: 10 degrees about right with a right offset of 5
  // gives e.x = 15, while the other two axes keep their offsets.
  engine::Vector3 e{p.rotationAroundRightOffset, p.rotationAroundUpOffset, p.rotationAroundForwardOffset};
  switch (p.rotationPivotAxis) {
    case TAxisOrientation::right: e.x += a; break;
    case TAxisOrientation::up: e.y += a; break;
    case TAxisOrientation::forward: e.z += a; break;
    default: e = p.localEulerAngles; break;  // an axis outside the three keeps the last rotation
  }
  // A pivot at rest would turn its node to the same rotation every step, an Euler conversion and
  // a change every cache below the node hears of: while neither the angles nor the node moved
  // since the last turn, the node already has that rotation.
  engine::Transform& t = node.transform();
  // The version catches a node moved by other code: the angles may match, but the turn is then
  // applied again.
  const bool same = t.version() == p.appliedVersion && std::memcmp(&e, &p.appliedAngles, sizeof e) == 0;
  p.localEulerAngles = e;
  // A non-finite offset ends here, and the node keeps the rotation it has.
  if (same || !e.isFinite()) return;
  t.setLocalEulerAngles(e);
  p.appliedAngles = e;
  // Must be read after the turn, which changes the transform; the version from before it would not
  // match at the next step, and the skip would not take effect.
  p.appliedVersion = t.version();
}

void GPivot::sanitize(GPivotFields& p, const std::function<void(const std::string&)>& report) {
  // A default-built set supplies the header's defaults, so those entries follow a change made
  // there; the channel defaults below are written out.
  const GPivotFields d{};
  struct Number {
    float& v;
    float def;
    const char* name;
  };
  // Each entry refers to the field in `p`, so writing n.v mends the pivot itself even though the
  // table is const.
  const Number numbers[] = {
      {p.rotationAroundForwardOffset, d.rotationAroundForwardOffset, "rotationAroundForwardOffset"},
      {p.rotationAroundRightOffset, d.rotationAroundRightOffset, "rotationAroundRightOffset"},
      {p.rotationAroundUpOffset, d.rotationAroundUpOffset, "rotationAroundUpOffset"},
      {p.ch1PivotAngleWhenMin, 0.0f, "ch1PivotAngleWhenMin"}, {p.ch1PivotAngleWhenMax, 0.0f, "ch1PivotAngleWhenMax"},
      {p.ch1PivotTurnsPerUnit, 1.0f, "ch1PivotTurnsPerUnit"}, {p.ch2PivotAngleWhenMin, 0.0f, "ch2PivotAngleWhenMin"},
      {p.ch2PivotAngleWhenMax, 0.0f, "ch2PivotAngleWhenMax"}, {p.ch2PivotTurnsPerUnit, 1.0f, "ch2PivotTurnsPerUnit"},
      {p.ch3PivotAngleWhenMin, 0.0f, "ch3PivotAngleWhenMin"}, {p.ch3PivotAngleWhenMax, 0.0f, "ch3PivotAngleWhenMax"},
      {p.ch3PivotTurnsPerUnit, 1.0f, "ch3PivotTurnsPerUnit"}, {p.limitMin, d.limitMin, "limitMin"},
      {p.limitMax, d.limitMax, "limitMax"},
  };
  for (const Number& n : numbers)
    if (!std::isfinite(n.v)) {
      report(std::string(n.name) + " is not a number: " + std::to_string(n.def) + " is used");
      n.v = n.def;
    }
}

void GPivot::describe(engine::ClassBuilder<GPivot>& c) {
  const auto sources = sourceNameTable();
  c.field("id", &GPivot::id);
  // These numbers are written by hand and must match TAxisOrientation, whereas the channel sources
  // take theirs from the enum.
  c.field("rotationPivotAxis", &GPivot::rotationPivotAxis, {{"forward", 0}, {"right", 1}, {"up", 2}});
  c.field("rotationAroundForwardOffset", &GPivot::rotationAroundForwardOffset);
  c.field("rotationAroundRightOffset", &GPivot::rotationAroundRightOffset);
  c.field("rotationAroundUpOffset", &GPivot::rotationAroundUpOffset);
  c.field("ch1Source", &GPivot::ch1Source, sources);
  c.field("ch1SourceName", &GPivot::ch1SourceName);
  c.field("ch1PivotAngleWhenMin", &GPivot::ch1PivotAngleWhenMin);
  c.field("ch1PivotAngleWhenMax", &GPivot::ch1PivotAngleWhenMax);
  c.field("ch1PivotTurnsPerUnit", &GPivot::ch1PivotTurnsPerUnit);
  c.field("ch2Source", &GPivot::ch2Source, sources);
  c.field("ch2SourceName", &GPivot::ch2SourceName);
  c.field("ch2PivotAngleWhenMin", &GPivot::ch2PivotAngleWhenMin);
  c.field("ch2PivotAngleWhenMax", &GPivot::ch2PivotAngleWhenMax);
  c.field("ch2PivotTurnsPerUnit", &GPivot::ch2PivotTurnsPerUnit);
  c.field("ch3Source", &GPivot::ch3Source, sources);
  c.field("ch3SourceName", &GPivot::ch3SourceName);
  c.field("ch3PivotAngleWhenMin", &GPivot::ch3PivotAngleWhenMin);
  c.field("ch3PivotAngleWhenMax", &GPivot::ch3PivotAngleWhenMax);
  c.field("ch3PivotTurnsPerUnit", &GPivot::ch3PivotTurnsPerUnit);
  c.field("localEulerAngles", &GPivot::localEulerAngles);
  c.field("limitMin", &GPivot::limitMin);
  c.field("limitMax", &GPivot::limitMax);
}

ENGINE_REGISTER_COMPONENT(GPivot)
ENGINE_REGISTER_COMPONENT(GSurfacePivot)

}  // namespace kit

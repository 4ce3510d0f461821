#include "kit/controls/GPivot.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kit {
namespace {
using Source = GPivot::TAxisSource;

constexpr const char* kSourceNames[] = {"none", "dummy", "any", "elevator", "ailerons", "rudder",
                                        "gearsdown", "flapsdown", "brakes", "engine", "throttle", "altimeter",
                                        "vario", "rpm", "velocity", "heading", "gs"};

using Registry = std::map<std::string, float, std::less<>>;
std::unique_ptr<Registry>& registrySlot() {
  static std::unique_ptr<Registry> r;
  return r;
}
Registry& registry() {
  auto& r = registrySlot();
  if (!r) r = std::make_unique<Registry>();
  return *r;
}

std::vector<std::pair<std::string, int>> sourceNameTable() {
  std::vector<std::pair<std::string, int>> v;
  for (int i = 0; i <= static_cast<int>(Source::gs); ++i) v.emplace_back(kSourceNames[i], i);
  return v;
}
}  // namespace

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

const char* GPivot::fromTAxisSource(Source s) {
  int i = static_cast<int>(s);
  return i >= 0 && i <= static_cast<int>(Source::gs) ? kSourceNames[i] : "any";
}

bool GPivot::setAnyPivot(std::string_view pivotName, float pivotValue) {
  Registry& r = registry();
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

bool GPivot::delAnyPivot(std::string_view pivotName) {
  Registry& r = registry();
  auto it = r.find(pivotName);
  if (it == r.end()) return false;
  r.erase(it);
  return true;
}

void GPivot::resetAnyPivots() { registrySlot().reset(); }

void GPivot::describe(engine::ClassBuilder<GPivot>& c) {
  const auto sources = sourceNameTable();
  c.field("id", &GPivot::id);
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

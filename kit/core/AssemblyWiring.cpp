// The inspector's view of how an aircraft is flown: each channel's source, and which moving
// parts and drives read which channel, gauge or registry name.
#include <string>

#include "kit/core/AssemblyReport.h"
#include "kit/core/GAircraft.h"

namespace kit {
namespace {
using json = nlohmann::ordered_json;
using Source = InputChannelTypes::TAxisSource;

// Puts a "/" in front of a name only once the string holds text, so two keys A and B give "A/B", a
// single key stands alone and an empty list gives an empty string.
std::string keys(std::initializer_list<engine::KeyCode> k) {
  std::string s;
  for (engine::KeyCode c : k) s += (s.empty() ? "" : "/") + std::string(engine::keyCodeName(c));
  return s;
}

// Makes the entry for one channel. The axis and keys passed in are what the fields hold, whether
// or not the source uses them; the tests below decide which of them are shown.
json channel(const char* name, Source src, const std::string& axis, const std::string& keyText) {
  // The source name is written first and then replaced when the number lies outside 0 to
  // inv_mix_exp: a stored -1 reads "none (-1 is no source)". The range test needs inv_mix_exp to
  // remain the highest enumerator, or a later one would be reported as no source.
  json j{{"channel", name}, {"source", InputChannelTypes::fromTAxisSource(src)}};
  if (static_cast<int>(src) < 0 || static_cast<int>(src) > static_cast<int>(Source::inv_mix_exp))
    j["source"] = "none (" + std::to_string(static_cast<int>(src)) + " is no source)";
  // Both entries are optional, so a reader of the report must not count on "axis" or "keys" being
  // there.
  if (InputChannelTypes::readsAxis(src)) j["axis"] = axis;
  if (InputChannelTypes::readsKeys(src)) j["keys"] = keyText;
  return j;
}
}  // namespace

// Lists a channel even when its source is none, so the array has the same length and order for
// every aircraft.
json AssemblyReport::channels(const GAircraft& g) {
  json out = json::array();
  out.push_back(channel("elevator", g.inputElevatorSource, g.inputElevatorSourceVelmoAxis,
                        keys({g.inputElevatorKeyForIncrement, g.inputElevatorKeyForDecrement})));
  out.push_back(channel("ailerons", g.inputAileronsSource, g.inputAileronsSourceVelmoAxis,
                        keys({g.inputAileronsKeyForIncrement, g.inputAileronsKeyForDecrement})));
  out.push_back(channel("rudder", g.inputRudderSource, g.inputRudderSourceVelmoAxis,
                        keys({g.inputRudderKeyForIncrement, g.inputRudderKeyForDecrement})));
  // The joined text does not say which key does what; only the order tells them apart: up, down,
  // zero, full.
  out.push_back(channel("throttle", g.inputThrottleSource, g.inputThrottleSourceVelmoAxis,
                        keys({g.inputThrottleKeyForIncrement, g.inputThrottleKeyForDecrement, g.inputThrottleKeyFor0p,
                              g.inputThrottleKeyFor100p})));
  out.push_back(channel("afterburner", g.inputThrottleAfterburnerSource, g.inputThrottleAfterburnerSourceVelmoAxis,
                        keys({g.inputThrottleKeyForAfterburner})));
  out.push_back(channel("nitro", g.inputThrottleNitroSource, g.inputThrottleNitroSourceVelmoAxis,
                        keys({g.inputThrottleKeyForNitro})));
  out.push_back(channel("reverse", g.inputThrottleReverseSource, g.inputThrottleReverseSourceVelmoAxis,
                        keys({g.inputThrottleKeyForReverse})));
  out.push_back(channel("gears", g.inputGearsSource, g.inputGearsSourceVelmoAxis, keys({g.inputGearsKeyForToggle})));
  out.push_back(channel("flaps", g.inputFlapsSource, g.inputFlapsSourceVelmoAxis, keys({g.inputFlapsKeyForToggle})));
  out.push_back(
      channel("brakes", g.inputBrakesSource, g.inputBrakesSourceVelmoAxis, keys({g.inputBrakesKeyForIncrement})));
  out.push_back(
      channel("trails", g.inputTrailsSource, g.inputTrailsSourceVelmoAxis, keys({g.inputTrailsKeyForToggle})));
  return out;
}

json AssemblyReport::wiring(const GAircraft& g) {
  json out = json::array();
  // Drops a null node here, so the loops over the labelled lists can pass gameObject.get() without
  // a test of their own.
  auto add = [&](const engine::Node* n, const std::string& what, const std::string& reads, const char* kind) {
    if (n) out.push_back({{"path", n->path()}, {"what", what}, {"reads", reads}, {"kind", kind}});
  };
  auto pivot = [&](const engine::Node* n, const GPivotFields& p) {
    using S = GPivot::TAxisSource;
    // The table holds references to the names in p, which is fine because it lives no longer than
    // this call.
    const struct {
      S source;
      const std::string& name;
    } chans[] = {{p.ch1Source, p.ch1SourceName}, {p.ch2Source, p.ch2SourceName}, {p.ch3Source, p.ch3SourceName}};
    for (int i = 0; i < 3; ++i) {
      const S s = chans[i].source;
      // These two sources read nothing, so they get no entry. The number comes from the slot, so a
      // pivot that uses only its second channel still shows "channel 2".
      if (s == S::none || s == S::dummy) continue;
      const std::string what = "channel " + std::to_string(i + 1);
      // A source of any is looked up by name, so the name is reported; for the others the source
      // itself is. The gauge test leans on enumerator order: altimeter and all after it count as
      // gauges, and engine is picked out on its own. A new enumerator placed after altimeter will
      // show as a gauge.
      if (s == S::any) add(n, what, chans[i].name, "registry");
      else
        add(n, what, GPivot::fromTAxisSource(s),
            static_cast<int>(s) >= static_cast<int>(S::altimeter) || s == S::engine ? "gauge" : "input channel");
    }
  };
  for (int i = 0; i < g.surfacepivots_count; ++i)
    if (const GPivot* p = g.surfacepivots[static_cast<std::size_t>(i)].get()) pivot(&p->node(), *p);
  // Labelled parts are descriptions and not components, but they share GPivotFields, so the same
  // lambda serves both lists.
  for (int i = 0; i < g.labeled_surfacepivots_count; ++i) {
    const LabeledSurfacePivotDesc& d = g.labeled_surfacepivots[static_cast<std::size_t>(i)];
    pivot(d.gameObject.get(), d);
  }
  auto drive = [&](const engine::Node* n, const GDriveFields& d) {
    using By = GDrive::TDrivePowerControlBy;
    const struct {
      const char* what;
      By by;
      const std::string& name;
    } controls[] = {{"powerControlBy", d.powerControlBy, d.powerControlByPivot},
                    {"powerCollectiveControlBy", d.powerCollectiveControlBy, d.powerCollectiveControlByPivot},
                    {"powerCyclicForwardControlBy", d.powerCyclicForwardControlBy, d.powerCyclicForwardControlByPivot},
                    {"powerCyclicSideControlBy", d.powerCyclicSideControlBy, d.powerCyclicSideControlByPivot}};
    // Only a control set to pivot reads a registry name; the name field of any other control is
    // left out.
    for (const auto& c : controls)
      if (c.by == By::pivot) add(n, c.what, c.name, "registry");
    // Here the drive provides the name and does not read it. The name still goes under "reads", so
    // "what" is the entry that tells the direction.
    if (!d.shaftOutputPivotId.empty()) add(n, "publishes", d.shaftOutputPivotId, "registry");
  };
  for (int i = 0; i < g.surfacedrives_count; ++i)
    if (const GDrive* d = g.surfacedrives[static_cast<std::size_t>(i)].get()) drive(&d->node(), *d);
  for (int i = 0; i < g.labeled_surfacedrives_count; ++i) {
    const LabeledSurfaceDriveDesc& d = g.labeled_surfacedrives[static_cast<std::size_t>(i)];
    drive(d.gameObject.get(), d);
  }
  return out;
}

}  // namespace kit

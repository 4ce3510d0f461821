#pragma once
// The analytics service of the game, kept on the machine: every custom event becomes one JSON
// line, with the time it happened, in a file of the data folder. Nothing is sent anywhere.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnalyticsSettings {
  /// Off: events are dropped, no file is touched. AIRBORNE_ANALYTICS=off sets the default.
  bool enabled = true;
  /// The folder of the events file. Until configure() is called, the preference store's data
  /// folder once the store is open; empty keeps events in memory only.
  std::string folder;
  /// Adds the wall-clock time in UTC. Off in headless runs, which never read the wall clock.
  bool wallClock = false;
};

struct AnalyticsEvent {
  std::string name;
  double time = 0.0;   ///< s of real time since the engine started
  long long frame = 0;
  std::string scene;
};

class Analytics {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  static constexpr std::size_t kMemoryEvents = 256;

  static void configure(AnalyticsSettings settings);
  static const AnalyticsSettings& settings();
  /// Records one named event; false when analytics are off or the name is empty.
  static bool customEvent(std::string_view name);

  /// The events file, or empty while no folder is set.
  static std::string filePath();
  /// The latest events (bounded; the oldest go first), for reports and tests.
  static const std::vector<AnalyticsEvent>& recent();
  static std::size_t count(std::string_view name);
  /// Back to the defaults (not configured), nothing recorded.
  static void reset();
};

}  // namespace engine

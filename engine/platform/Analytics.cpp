/*
 * Records named game events in two places: a line of JSON appended to a file, and a bounded list
 * in memory that feeds the run report. customEvent stamps an event with the engine's clock and
 * scene, hands it to append for the file and then stores it in the list. Settings, list and
 * warning flag share one State, which configure partly replaces and reset rebuilds.
 */
#include "engine/platform/Analytics.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RunReport.h"

namespace engine {

namespace {

// The comparison is exact, so "OFF" or an empty value leaves analytics on.
bool offByEnvironment() {
  const char* v = std::getenv("AIRBORNE_ANALYTICS");
  if (!v) return false;
  const std::string s = v;
  return s == "off" || s == "0" || s == "false" || s == "no";
}

struct State {
  // Reads the environment on every construction, so reset() looks at the variable again.
  State() { settings.enabled = !offByEnvironment(); }
  AnalyticsSettings settings;
  bool configured = false;  // an explicit folder choice; otherwise the preference store's folder
  std::vector<AnalyticsEvent> recent;
  bool warned = false;  // one log line per folder that cannot be written
};

State& state() {
  static State s;
  return s;
}

std::string utcNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Opens and closes the file for each event, so a folder changed by configure takes effect with the
// next one.
void append(const AnalyticsEvent& e) {
  State& s = state();
  // The folder is looked up here because the preference store may open after the first events.
  // Once found it is kept; a folder left empty by configure stays empty.
  if (!s.configured && s.settings.folder.empty() && Prefs::isOpen()) s.settings.folder = Prefs::dataDir().string();
  if (s.settings.folder.empty()) return;
  nlohmann::json line = {{"event", e.name}, {"time", e.time}, {"frame", e.frame}};
  if (!e.scene.empty()) line["scene"] = e.scene;
  if (s.settings.wallClock) line["utc"] = utcNow();
  std::error_code ec;
  std::filesystem::create_directories(s.settings.folder, ec);
  std::ofstream out(Analytics::filePath(), std::ios::app);
  if (out) out << line.dump() << '\n';
  // Tested after the write, so this covers a failed open and a failed write alike.
  if (!out && !s.warned) {
    s.warned = true;
    Log::warning("analytics: cannot write " + Analytics::filePath() + "; events stay in memory");
  }
}

// Registered during static initialisation; the lambda reads the list when a report is made.
[[maybe_unused]] const bool kReported = RunReport::addContributor("analytics", [](Engine&, nlohmann::json& report) {
  auto& list = report["analytics"] = nlohmann::json::array();
  for (const AnalyticsEvent& e : state().recent) list.push_back({{"event", e.name}, {"time", e.time}, {"frame", e.frame}});
});

}  // namespace

void Analytics::configure(AnalyticsSettings settings) {
  state().settings = std::move(settings);
  state().configured = true;
  state().warned = false;
}

const AnalyticsSettings& Analytics::settings() { return state().settings; }

bool Analytics::customEvent(std::string_view name) {
  State& s = state();
  if (!s.settings.enabled || name.empty()) return false;
  AnalyticsEvent e;
  e.name = std::string(name);
  // Without an engine the event is still recorded, with time 0, frame 0 and no scene.
  if (Engine* engine = Engine::find()) {
    e.time = engine->clock().realTime;
    e.frame = engine->clock().frameCount;
    e.scene = engine->scene().name();
  }
  // Must come before the move into the list, which empties `e`. A failed write does not change the
  // result: the event is still in memory.
  append(e);
  if (s.recent.size() >= kMemoryEvents) s.recent.erase(s.recent.begin());
  s.recent.push_back(std::move(e));
  return true;
}

std::string Analytics::filePath() {
  const std::string& folder = state().settings.folder;
  if (folder.empty()) return {};
  return (std::filesystem::path(folder) / kFileName).string();
}

const std::vector<AnalyticsEvent>& Analytics::recent() { return state().recent; }

std::size_t Analytics::count(std::string_view name) {
  std::size_t n = 0;
  for (const AnalyticsEvent& e : state().recent)
    if (e.name == name) ++n;
  return n;
}

void Analytics::reset() { state() = State{}; }

}  // namespace engine

/*
 * Keeps each written line in one process-wide state, counts it and, while echo is on, prints it to
 * stderr with a level tag.
 */
#include "engine/log/Log.h"

#include <cstdio>

namespace engine {
namespace {
constexpr std::size_t kMaxKept = 20000;
struct LogState {
  std::vector<LogLine> lines;
  std::size_t total = 0;
  bool echo = true;
};
LogState& state() {
  // Built on the first call, so code running before main can already log.
  static LogState s;
  return s;
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
  LogState& s = state();
  ++s.total;
  // Dropping 10000 lines at once keeps the costly front erase rare; total still counts them, while
  // contains no longer finds them.
  if (s.lines.size() >= kMaxKept) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxKept / 2);
  s.lines.push_back({level, std::string(text)});
  if (s.echo) {
    const char* tag = level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
  }
}

const std::vector<LogLine>& Log::lines() { return state().lines; }
std::size_t Log::count() { return state().total; }
bool Log::contains(std::string_view fragment) {
  for (const LogLine& l : state().lines)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}
void Log::clear() {
  state().lines.clear();
  state().total = 0;
}
void Log::setEcho(bool on) { state().echo = on; }
bool Log::echo() { return state().echo; }

}  // namespace engine

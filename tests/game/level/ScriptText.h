#pragma once
// Small builders of input-script text for the level tests.
#include <string>
#include <vector>

namespace game::testing {

/// One event line: {"t": t, <action>}.
inline std::string at(double t, const std::string& action) {
  return "{\"t\":" + std::to_string(t) + "," + action + "}";
}
inline std::string press(const char* key) { return std::string("\"keyPress\":\"") + key + "\""; }
inline std::string keyDown(const char* key) { return std::string("\"keyDown\":\"") + key + "\""; }
inline std::string keyUp(const char* key) { return std::string("\"keyUp\":\"") + key + "\""; }
inline std::string call(const char* node, const char* op) {
  return std::string("\"press\":{\"node\":\"") + node + "\",\"call\":\"" + op + "\"}";
}
/// `n` presses of `key` from `t0`, `dt` apart, appended to `events`.
inline void presses(std::vector<std::string>& events, const char* key, int n, double t0, double dt = 0.1) {
  for (int i = 0; i < n; ++i) events.push_back(at(t0 + i * dt, press(key)));
}
inline std::string script(const std::vector<std::string>& events) {
  std::string s = "{\"events\":[";
  for (std::size_t i = 0; i < events.size(); ++i) s += (i ? "," : "") + events[i];
  return s + "]}";
}

}  // namespace game::testing

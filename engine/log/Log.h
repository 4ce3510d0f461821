#pragma once
// The engine log: plain lines to stderr and to an in-memory sink that tests and reports read.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
};

class Log {
 public:
  static void info(std::string_view text) { write(LogLevel::Info, text); }
  static void warning(std::string_view text) { write(LogLevel::Warning, text); }
  static void error(std::string_view text) { write(LogLevel::Error, text); }
  static void write(LogLevel level, std::string_view text);

  /// Lines kept in memory since the last clear (bounded; the oldest go first).
  static const std::vector<LogLine>& lines();
  /// Total lines written since the last clear, including those dropped from memory.
  static std::size_t count();
  static bool contains(std::string_view fragment);
  static void clear();
  /// stderr echo; on by default, tests and headless runs may switch it off.
  static void setEcho(bool on);
  static bool echo();
};

}  // namespace engine

#pragma once
// The preference store: 32-bit integers, floats and texts by key, kept in a SQLite file in the
// user's data folder. Every write is its own committed transaction; an absent key (or one holding
// another type) reads as the default. Main thread only, so nothing waits long: an operation that
// cannot get the store's lock within one second (opening included) gives up. A write refused so
// is logged and returns false, but its value stays what the game reads and is written at the
// next write or flush.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Prefs {
 public:
  enum class Type { Int, Float, String };
  struct Entry {
    std::string key;
    Type type = Type::Int;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
  };

  static int getInt(std::string_view key, int defaultValue = 0);
  static float getFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string getString(std::string_view key, std::string_view defaultValue = {});
  /// The same reads without asking the file whether another process changed it since the last
  /// read above: this process's own writes show at once, another's at the next get. For values
  /// the game reads every frame.
  static int peekInt(std::string_view key, int defaultValue = 0);
  static bool peekStringEquals(std::string_view key, std::string_view value);
  /// False (with a log line) when the write could not be committed: the store is unchanged then,
  /// and the value waits in memory if only a lock stood in the way.
  static bool setInt(std::string_view key, int value);
  /// Refuses NaN and infinity.
  static bool setFloat(std::string_view key, float value);
  static bool setString(std::string_view key, std::string_view value);
  static bool hasKey(std::string_view key);
  static bool deleteKey(std::string_view key);
  static bool deleteAll();
  /// Writes what a lock kept in memory; false while the store is still locked.
  static bool flush();
  /// Writes kept in memory (0 normally).
  static std::size_t pendingWrites();
  /// Every key, sorted.
  static std::vector<Entry> entries();

  /// The folder used from the next open on: `dir` if not empty, else AIRBORNE_DATA_DIR, else the
  /// platform's per-user preference folder. Closes the open store.
  static void setDataDir(const std::filesystem::path& dir);
  /// The folder that `setDataDir` chose, created if missing; empty with `error` set if none.
  static std::filesystem::path dataDir(std::string* error = nullptr);
  static std::filesystem::path storePath();
  static constexpr const char* kFileName = "prefs.sqlite";

  /// Opens the store now (it opens on first use otherwise); false with a log line if it cannot.
  static bool open();
  static bool isOpen();
  static void close();
  /// Tests: closes the store and forgets the chosen folder.
  static void reset();
};

}  // namespace engine

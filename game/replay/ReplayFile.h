#pragma once
// A recorded level run: what it needs to start again as it started (scene, level, plane, the
// store's values, the clocks, the input state, the random seed), the input stream by frame, and
// what came of it (outcome, level time, the times the targets were passed, a checksum of the
// plane's path and a sampled path for the ghost). The byte layout is in the README ("Replays").
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/InputTape.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/prefs/Prefs.h"

namespace game {

enum class RunOutcome : std::uint8_t { Running = 0, Won = 1, Failed = 2 };
const char* outcomeName(RunOutcome o);

struct PathSample {
  engine::Vector3 position;
  engine::Quaternion rotation;
};

struct ReplayFile {
  static constexpr char kMagic[8] = {'A', 'B', 'R', 'E', 'P', 'L', 'A', 'Y'};
  static constexpr std::uint8_t kFormat = 1;
  /// Bounds a reader holds to: an hour of input at 50 frames a second with room to spare.
  static constexpr std::uintmax_t kMaxFileBytes = 32u << 20;
  static constexpr std::uint32_t kMaxFrames = 10'000'000;
  static constexpr std::size_t kMaxEntries = 4'000'000;
  static constexpr std::size_t kMaxSamples = 1'000'000;
  static constexpr std::size_t kMaxPrefs = 1024;
  static constexpr std::size_t kMaxText = 4096;
  static constexpr float kSampleInterval = 0.1f;  ///< s of level time between path samples

  std::string build;      ///< the program's version that recorded it
  std::string scene;
  int level = 0;
  int plane = 0;
  float frameLength = 0.02f;  ///< s of real time per frame
  std::uint32_t seed = 0;     ///< the random source's seed at the start

  struct ClockStart {
    double gameTime = 0, fixedTime = 0, realTime = 0, fixedAccumulator = 0;
    long long frameCount = 0, fixedStepCount = 0;
    float fixedDeltaTime = 0.02f, maximumDeltaTime = 0.3333f, timeScale = 1.0f;
  } clock;
  std::vector<engine::Prefs::Entry> prefs;  ///< the whole store when the level began
  std::string inputState;                   ///< Input::saveState at the start

  std::uint32_t frames = 0;                 ///< frames the run lasted
  std::vector<engine::TapeEntry> tape;

  RunOutcome outcome = RunOutcome::Running;
  double levelTime = 0;             ///< s of game time from the start to the outcome (or the end)
  std::uint64_t pathChecksum = 0;   ///< of the plane's position and rotation after every frame
  std::vector<float> splits;        ///< s of level time at which each target was passed
  std::vector<PathSample> path;     ///< every kSampleInterval s of level time, from 0

  /// The bytes of the file.
  std::string encode() const;
  /// False with `error` = "<name>: <reason>" for bytes that are not a whole, sound replay.
  static bool decode(std::string_view bytes, const std::string& name, ReplayFile& out, std::string& error);
  static bool load(const std::filesystem::path& path, ReplayFile& out, std::string& error);
  /// Writes through a temporary file beside it, so a crash never leaves half a replay.
  bool save(const std::filesystem::path& path, std::string& error) const;

  /// The CRC-32 that closes a file, of the bytes before it.
  static std::uint32_t checksum(std::string_view bytes);

  /// The sampled path at a level time: the samples' places and turns, straight between them
  /// (held at the ends).
  PathSample pathAt(double levelTime) const;
};

/// Folds a frame's plane state into a path checksum (FNV-1a over the numbers' bits).
std::uint64_t foldPath(std::uint64_t sum, const engine::Vector3& p, const engine::Quaternion& q);
constexpr std::uint64_t kPathChecksumStart = 14695981039346656037ull;

}  // namespace game

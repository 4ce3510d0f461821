#pragma once
// What every fuzz target shares: a quiet log that does not grow, a scratch preference store, and
// the repository's content folder (prefab entries resolve there).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz {

/// Once per process: log echo off, the store in a scratch folder, the content folder selected.
void setUp();
/// After each input: forgets the log lines and the kit's and engine's class-wide state.
void tearDown();
std::filesystem::path contentRoot();
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz

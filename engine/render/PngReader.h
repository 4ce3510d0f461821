#pragma once
// Pixels from PNG files: every PNG the program reads goes through here. The file's chunks are
// checked before anything is decoded (signature, lengths, checksums, a header of at most
// kMaxSide pixels a side, image data present), and the decoder is then given only the chunks it
// needs and may allocate only what that header calls for, so a bad texture is a message, never
// a crash or an outsized allocation.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct PngImage {
  int width = 0, height = 0;           ///< pixels
  std::vector<std::uint8_t> rgba;      ///< 8 bits a channel, top row first
};

class PngReader {
 public:
  static constexpr int kMaxSide = 4096;                  ///< pixels
  static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

  /// False with `error` (the reason, without the file's name) for anything but a sound PNG.
  static bool decode(const std::uint8_t* bytes, std::size_t size, PngImage& out, std::string& error);
  static bool readFile(const std::filesystem::path& file, PngImage& out, std::string& error);
};

}  // namespace engine

// PNG files as the program reads them: sound ones decode, faulty ones are refused with a reason
// before the decoder sees them or allocates what they ask for.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/render/PngReader.h"
#include "engine/render/PngWriter.h"

using namespace engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The checksum PNG chunks carry, worked out bit by bit without a table; the register starts as all
// ones and is inverted at the end.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xffffffffu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xffffffffu;
}

// PNG stores its numbers with the highest byte first, so 1 becomes 0, 0, 0, 1.
void be32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

/// A PNG from chunks written out here, with right checksums unless told otherwise.
struct Png {
  // The file so far. Chunks are appended in the order of the calls and nothing checks that order,
  // which lets the tests build files that break the rules.
  Bytes bytes;
  Png() {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    bytes.assign(kSignature, kSignature + 8);
  }
  // Writes length, type, data and checksum. The length counts the data alone, while the checksum
  // covers type and data; flipping its lowest bit is enough to make it wrong.
  Png& chunk(const char* type, const Bytes& data, bool goodCrc = true) {
    be32(bytes, static_cast<std::uint32_t>(data.size()));
    // An index and not a pointer, since the inserts below may move the buffer.
    const std::size_t start = bytes.size();
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    be32(bytes, crc32(bytes.data() + start, data.size() + 4) ^ (goodCrc ? 0u : 1u));
    return *this;
  }
  Png& header(std::uint32_t w, std::uint32_t h, std::uint8_t depth = 8, std::uint8_t colorType = 0) {
    Bytes d;
    be32(d, w);
    be32(d, h);
    // With the two sizes this makes the 13 bytes of a PNG header; the three zeros are the
    // compression, filter and interlace methods.
    d.insert(d.end(), {depth, colorType, 0, 0, 0});
    return chunk("IHDR", d);
  }
};

/// zlib data of stored (uncompressed) blocks: `raw` as it is.
Bytes stored(const Bytes& raw) {
  Bytes z{0x78, 0x01};
  std::size_t at = 0;
  // The loop runs once even for empty input, because the stream needs a block marked as last.
  do {
    // A stored block gives its length in 16 bits, so 300000 bytes become four blocks of 65535 and
    // a last one of 37860.
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    // The length and then its complement, low byte first: for two bytes 02 00 FD FF.
    z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                       static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  z.insert(z.end(), {0, 0, 0, 0});  // adler32, not checked by the decoder
  return z;
}

// Decodes a file that must fail and returns the reason; it also checks that no pixels are left in
// the image.
std::string refusal(const Bytes& b) {
  PngImage image;
  std::string error;
  EXPECT_FALSE(PngReader::decode(b.data(), b.size(), image, error));
  EXPECT_TRUE(image.rgba.empty());
  return error;
}

}  // namespace

TEST(PngReader, ReadsWhatTheWriterWroteAndSkipsEmptyDataPieces) {
  const unsigned char px[2 * 1 * 4] = {255, 0, 0, 255, 0, 0, 255, 128};
  // The process id keeps test programs running at the same time from writing the same file.
  auto path = std::filesystem::temp_directory_path() / ("airborne-png-read-" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(writePng(path.string(), 2, 1, px, error)) << error;
  PngImage image;
  ASSERT_TRUE(PngReader::readFile(path, image, error)) << error;
  std::filesystem::remove(path);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 1);
  EXPECT_EQ(image.rgba, (std::vector<std::uint8_t>(px, px + 8)));

  // A gray 1 x 1 pixel of 200, with empty data chunks around its data: legal, and read.
  Png p;
  // Each row of pixels starts with a filter byte, so {0, 200} is one unfiltered row with one gray
  // pixel. Gray is spread to red, green and blue, with alpha 255.
  p.header(1, 1).chunk("IDAT", {}).chunk("IDAT", stored({0, 200})).chunk("IDAT", {}).chunk("IEND", {});
  ASSERT_TRUE(PngReader::decode(p.bytes.data(), p.bytes.size(), image, error)) << error;
  EXPECT_EQ(image.rgba, (std::vector<std::uint8_t>{200, 200, 200, 255}));
}

TEST(PngReader, FaultyFilesAreRefusedWithAReason) {
  const Bytes pixel = stored({0, 200});
  struct Row {
    const char* what;
    Bytes bytes;
    const char* reason;
  };
  Png good;
  good.header(1, 1).chunk("IDAT", pixel).chunk("IEND", {});
  // The closing chunk takes 12 bytes: length, type and checksum. Without the last 6 the file stops
  // after two letters of the type.
  Bytes truncated(good.bytes.begin(), good.bytes.end() - 6);
  // header returns a reference to the temporary, so its bytes are copied before the temporary goes
  // away.
  Bytes tooLong = Png().header(1, 1).bytes;
  // The length says 0x00100000, about a million bytes, but 8 follow.
  tooLong.insert(tooLong.end(), {0x00, 0x10, 0x00, 0x00, 'I', 'D', 'A', 'T', 1, 2, 3, 4, 5, 6, 7, 8});
  const Row rows[] = {
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a PNG file"},
      {"only empty data", Png().header(1, 1).chunk("IDAT", {}).chunk("IEND", {}).bytes, "no image data"},
      {"no data at all", Png().header(1, 1).chunk("IEND", {}).bytes, "no image data"},
      // Refused on its header: nothing of the 1 GB it asks for is allocated.
      {"16000 x 16000", Png().header(16000, 16000).chunk("IDAT", pixel).chunk("IEND", {}).bytes,
       "16000 x 16000 pixels, more than 4096 a side"},
      {"4097 wide", Png().header(4097, 1).chunk("IDAT", pixel).chunk("IEND", {}).bytes,
       "4097 x 1 pixels, more than 4096 a side"},
      {"no pixels", Png().header(0, 5).chunk("IDAT", pixel).chunk("IEND", {}).bytes, "an image of no pixels"},
      {"bad checksum", Png().header(1, 1).chunk("IDAT", pixel, false).chunk("IEND", {}).bytes,
       "chunk IDAT fails its checksum"},
      {"truncated", truncated, "the file ends inside a chunk"},
      {"a chunk longer than the file", tooLong, "a chunk is longer than the file"},
      {"data before the header", Png().chunk("IDAT", pixel).header(1, 1).chunk("IEND", {}).bytes,
       "the header chunk is not first"},
      {"a 16-bit palette", Png().header(1, 1, 16, 3).chunk("IDAT", pixel).chunk("IEND", {}).bytes,
       "an unknown pixel format in the header"},
      {"a palette image without a palette", Png().header(1, 1, 8, 3).chunk("IDAT", pixel).chunk("IEND", {}).bytes,
       "a palette image without a palette"},
      {"data in two places", Png().header(1, 1).chunk("IDAT", pixel).chunk("tEXt", {'a', 0, 'b'}).chunk("IDAT", pixel)
                                 .chunk("IEND", {}).bytes,
       "image data in pieces apart"},
      {"an unknown critical chunk", Png().header(1, 1).chunk("ZZZZ", {}).chunk("IDAT", pixel).chunk("IEND", {}).bytes,
       "an unknown critical chunk ZZZZ"},
  };
  // Reasons are compared in full, so a changed wording in the reader has to be changed here too.
  for (const Row& r : rows) EXPECT_EQ(refusal(r.bytes), r.reason) << r.what;
}

// Data that inflates far beyond what its header calls for fails instead of taking the memory.
TEST(PngReader, DataInflatingBeyondItsHeaderIsRefused) {
  Png p;
  // One gray pixel needs 2 bytes, a filter byte and a sample; the stream holds 300000.
  p.header(1, 1).chunk("IDAT", stored(Bytes(300000, 0))).chunk("IEND", {});
  EXPECT_EQ(refusal(p.bytes).rfind("the image data cannot be decoded", 0), 0u);
}

/*
 * Turns PNG bytes into 8-bit RGBA pixels in two stages: decode checks the chunks one by one while
 * it builds a smaller PNG from them, and stb_image then decodes that copy. readFile puts the file
 * checks and the loading in front of decode. The allocation hooks below compare each request of
 * stb_image with gAllowance, so decode has to set it before the decoder call and puts it back to 0
 * after. As it is thread-local, decodes on different threads do not change each other's limit.
 */
#include "engine/render/PngReader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {
namespace {

// The largest single allocation the decoder may make for the image under way; set from its
// checked header, so that data that inflates beyond it fails instead of taking the memory.
thread_local std::size_t gAllowance = 0;

// The limit holds for each request by itself, not for their sum. Outside a decode the allowance is
// 0, so a request of one byte or more gets null.
void* boundedMalloc(std::size_t n) { return n <= gAllowance ? std::malloc(n) : nullptr; }
// A refusal leaves the old block as it was, like a failed std::realloc, so the caller still has to
// free p.
void* boundedRealloc(void* p, std::size_t n) { return n <= gAllowance ? std::realloc(p, n) : nullptr; }

}  // namespace
}  // namespace engine

#define STB_IMAGE_IMPLEMENTATION
// Private to this file: other libraries in the process carry their own stb_image.
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
// stb_image wants all three macros defined or none. They expand outside the namespace, hence the
// engine:: prefix.
#define STBI_MALLOC(sz) engine::boundedMalloc(sz)
#define STBI_REALLOC(p, sz) engine::boundedRealloc(p, sz)
#define STBI_FREE(p) std::free(p)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Each byte is widened before its shift, as a plain int would overflow at << 24 for bytes from
// 0x80 up. Bytes 00 00 01 02 give 258.
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
void putBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Entry n is the remainder of the single byte n after eight steps of the reflected CRC-32
// polynomial. The static is filled at the first call, once even if threads race for it.
const std::array<std::uint32_t, 256>& crcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// Returns the running value without the final inversion, which both callers apply themselves by
// xor with 0xffffffff.
std::uint32_t crc(const std::uint8_t* p, std::size_t n, std::uint32_t c = 0xffffffffu) {
  const auto& t = crcTable();
  for (std::size_t i = 0; i < n; ++i) c = t[(c ^ p[i]) & 0xff] ^ (c >> 8);
  return c;
}

// The length counts the data only, but the checksum covers the type as well, hence n + 4 from
// start. IEND comes with null data and n = 0.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t n) {
  putBe32(out, static_cast<std::uint32_t>(n));
  // An index rather than a pointer, because the inserts may move the buffer.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (n) out.insert(out.end(), data, data + n);
  putBe32(out, crc(out.data() + start, n + 4) ^ 0xffffffffu);
}

bool validDepth(int colorType, int depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// Samples stored for one pixel in the file, not in the result: a palette pixel is one index, so
// type 3 gives 1. Unknown types give 1 too, so validDepth has to run first.
int channelsOf(int colorType) {
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

}  // namespace

// Fills out only at the very end, so a failed decode leaves it as it was and sets error.
bool PngReader::decode(const std::uint8_t* bytes, std::size_t size, PngImage& out, std::string& error) {
  if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  // Walk the chunks: the decoder is later given a copy with only the ones it needs.
  std::vector<std::uint8_t> clean(bytes, bytes + 8);
  std::vector<std::uint8_t> data;  // every IDAT's bytes, joined
  std::uint32_t width = 0, height = 0;
  int depth = 0, colorType = -1, interlace = 0;
  bool header = false, palette = false, idatSeen = false, idatDone = false, end = false;
  std::size_t at = 8;
  while (!end) {
    // 12 bytes are the length, name and checksum of an empty chunk. The checks keep at from
    // passing size, so the subtraction cannot wrap.
    if (size - at < 12) {
      error = "the file ends inside a chunk";
      return false;
    }
    const std::uint32_t length = be32(bytes + at);
    const std::uint8_t* type = bytes + at + 4;
    // Compared with what remains instead of added to at, so a huge length cannot overflow. With 40
    // bytes and at = 8, the longest body accepted is 20.
    if (length > 0x7fffffffu || length > size - at - 12) {
      error = "a chunk is longer than the file";
      return false;
    }
    for (int i = 0; i < 4; ++i)
      if (!std::isalpha(type[i])) {
        error = "a chunk has no proper name";
        return false;
      }
    const std::uint8_t* body = type + 4;
    if ((crc(type, length + 4) ^ 0xffffffffu) != be32(body + length)) {
      error = "chunk " + std::string(type, type + 4) + " fails its checksum";
      return false;
    }
    const std::string name(type, type + 4);
    // The header's 13 bytes move at from 8 to 33. From here on body and name still refer to the
    // chunk just passed.
    at += 12 + length;
    if (!header && name != "IHDR") {
      error = "the header chunk is not first";
      return false;
    }
    if (name == "IHDR") {
      if (header || length != 13) {
        error = "a second or malformed header chunk";
        return false;
      }
      header = true;
      width = be32(body);
      height = be32(body + 4);
      depth = body[8];
      colorType = body[9];
      interlace = body[12];
      if (width == 0 || height == 0) {
        error = "an image of no pixels";
        return false;
      }
      // Refused on the header alone, before anything the size calls for is allocated.
      if (width > static_cast<std::uint32_t>(kMaxSide) || height > static_cast<std::uint32_t>(kMaxSide)) {
        error = std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
                std::to_string(kMaxSide) + " a side";
        return false;
      }
      // Bytes 10 and 11 are the compression and filter methods, for which PNG defines only 0.
      // Interlace is 0 for none or 1 for Adam7.
      if (!validDepth(colorType, depth) || body[10] != 0 || body[11] != 0 || interlace > 1) {
        error = "an unknown pixel format in the header";
        return false;
      }
      putChunk(clean, "IHDR", body, length);
    } else if (name == "PLTE") {
      // Three bytes an entry and at most 256 entries. The palette has to come before the image
      // data and only once.
      if (palette || idatSeen || length == 0 || length % 3 != 0 || length > 256 * 3) {
        error = "a malformed palette";
        return false;
      }
      palette = true;
      putChunk(clean, "PLTE", body, length);
    } else if (name == "tRNS") {
      if (idatSeen) {
        error = "transparency after the image data";
        return false;
      }
      putChunk(clean, "tRNS", body, length);
    } else if (name == "IDAT") {
      if (idatDone) {
        error = "image data in pieces apart";
        return false;
      }
      idatSeen = true;
      data.insert(data.end(), body, body + length);  // empty pieces add nothing
    } else if (name == "IEND") {
      // Ends the walk; bytes after this chunk are not looked at.
      end = true;
    } else if (std::isupper(type[0])) {
      // An upper-case first letter marks a chunk that a decoder may not ignore. Lower-case ones,
      // such as tEXt, match no branch and are left out of the copy.
      error = "an unknown critical chunk " + name;
      return false;
    }
    // A chunk of another name closes the run of image data, so a later IDAT is refused.
    if (idatSeen && name != "IDAT") idatDone = true;
  }
  if (data.empty()) {
    error = "no image data";
    return false;
  }
  if (colorType == 3 && !palette) {
    error = "a palette image without a palette";
    return false;
  }
  // Written after the walk, as one chunk, so that the palette and transparency stand before it in
  // the copy.
  putChunk(clean, "IDAT", data.data(), data.size());
  putChunk(clean, "IEND", nullptr, 0);

  // The largest buffer the decoder needs for this header: the inflated rows (Adam7 passes add a
  // little), the decoded image, or its 8-bit RGBA copy.
  const std::size_t w = width, h = height;
  // Bits rounded up to whole bytes, plus the filter byte that starts each row: 10 pixels of 1-bit
  // grey take 2 + 1 = 3 bytes.
  const std::size_t rowBytes = (w * static_cast<std::size_t>(channelsOf(colorType) * depth) + 7) / 8 + 1;
  const std::size_t raw = rowBytes * h + (interlace ? 7 * h + 64 : 0);
  // Twice raw leaves room for a buffer that grows by doubling; 8 bytes a pixel hold four 16-bit
  // channels. For 100 x 100 in 8-bit RGBA, raw is 40100 and the allowance 80200 + 65536 = 145736.
  gAllowance = std::max(raw * 2, w * h * 8) + 65536;
  int x = 0, y = 0, channels = 0;
  stbi_uc* px = stbi_load_from_memory(clean.data(), static_cast<int>(clean.size()), &x, &y, &channels, 4);
  gAllowance = 0;
  // The sizes must agree with the header, because the copy below reads w * h * 4 bytes from px.
  if (!px || x != static_cast<int>(width) || y != static_cast<int>(height)) {
    if (px) stbi_image_free(px);
    const char* why = stbi_failure_reason();
    error = std::string("the image data cannot be decoded (") + (why ? why : "unknown fault") + ")";
    return false;
  }
  out.width = x;
  out.height = y;
  out.rgba.assign(px, px + w * h * 4);
  stbi_image_free(px);
  return true;
}

bool PngReader::readFile(const std::filesystem::path& file, PngImage& out, std::string& error) {
  std::error_code ec;
  // The error_code overload does not throw; a folder or a missing path ends here as well.
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "no such file";
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxFileBytes) {
    error = ec ? "cannot be read" : "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Catches a file that could not be opened: its stream has failed without reaching the end.
  if (!in && !in.eof()) {
    error = "cannot be read";
    return false;
  }
  return decode(bytes.data(), bytes.size(), out, error);
}

}  // namespace engine

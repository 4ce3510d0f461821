// The one translation unit that compiles stb_image_write.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_FOPEN_OVERRIDE
#include "engine/render/PngWriter.h"

#include <cstdio>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

bool writePng(const std::string& path, int width, int height, const unsigned char* rgba, std::string& error) {
  if (width <= 0 || height <= 0 || !rgba) {
    error = "an empty image cannot be saved";
    return false;
  }
  int length = 0;
  // The second argument is the length of a row in bytes, so rows must follow each other without
  // padding. The buffer returned is ours to free with STBIW_FREE.
  unsigned char* png = stbi_write_png_to_mem(rgba, width * 4, width, height, 4, &length);
  if (!png) {
    error = "the image could not be encoded";
    return false;
  }
  // Opened only once the encoding has succeeded, because "wb" empties an existing file at once.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(png, 1, static_cast<std::size_t>(length), f) == static_cast<std::size_t>(length);
  // Buffered bytes may reach the disk only on closing, so a full disk can show up here first.
  if (f && std::fclose(f) != 0) ok = false;
  STBIW_FREE(png);
  if (!ok) {
    error = "cannot write \"" + path + "\"";
    std::remove(path.c_str());
  }
  return ok;
}

}  // namespace engine

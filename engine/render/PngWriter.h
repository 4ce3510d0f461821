#pragma once
// PNG files from pixels: screen captures and anything else that saves an image.
#include <string>

namespace engine {

/// Writes `width` x `height` RGBA pixels, top row first; false with `error` on failure (the
/// folder does not exist, the disk is full, a size of 0).
bool writePng(const std::string& path, int width, int height, const unsigned char* rgba, std::string& error);

}  // namespace engine

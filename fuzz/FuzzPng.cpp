// PNG textures through the one decoder the program uses.
#include "engine/render/PngReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::PngImage image;
  std::string error;
  if (engine::PngReader::decode(data, size, image, error) &&
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    __builtin_trap();  // a decoded image always holds its pixels
  return 0;
}

#pragma once
// Window tests' helpers: a display (Xvfb if there is none), the program run in it, and a
// screenshot read back as pixels.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <stb_image.h>

namespace windowtest {

inline bool haveDisplay(std::string& prefix) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) return false;
  prefix = "xvfb-run -a -s '-screen 0 1280x720x24' ";
  return true;
}

inline int run(const std::string& prefix, const std::string& args, std::string& out) {
  // The GL driver and D-Bus leak at exit in ways the leak checker cannot pin on us; memory errors
  // still fail the run.
  const std::string cmd = prefix + "env ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null " + AIRBORNE_BINARY + " " + args + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p.get())) > 0;) out.append(buf.data(), n);
  const int status = pclose(p.release());
  return WEXITSTATUS(status);
}

struct Shot {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
  struct Rgb {
    int r, g, b;
  };
  Rgb at(int x, int y) const {
    const unsigned char* p = px.get() + (static_cast<std::size_t>(y) * w + x) * 4;
    return {p[0], p[1], p[2]};
  }
  bool whiteAt(int x, int y) const {
    const Rgb c = at(x, y);
    return c.r > 200 && c.g > 200 && c.b > 200;
  }
  bool darkAt(int x, int y) const {
    const Rgb c = at(x, y);
    return c.r < 110 && c.g < 110 && c.b < 110;
  }
  /// Pixels darker than a text shadow inside a rectangle.
  int shadowPixels(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb c = at(x, y);
        if (c.r < 50 && c.g < 50 && c.b < 50) ++n;
      }
    return n;
  }
};

/// Reads a PNG file; false if it cannot be read.
inline bool load(const std::string& png, Shot& shot) {
  int channels = 0;
  shot.px.reset(stbi_load(png.c_str(), &shot.w, &shot.h, &channels, 4));
  return static_cast<bool>(shot.px);
}

}  // namespace windowtest

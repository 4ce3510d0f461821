#pragma once
// A screen-space rectangle of the on-screen controls, in pixels.
#include <vector>

namespace game {

struct ScreenRect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

  bool contains(float px, float py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
  /// From a designer array {x, y, width, height}; a short array leaves the rest 0.
  static ScreenRect fromArray(const std::vector<float>& v) {
    ScreenRect r;
    if (v.size() > 0) r.x = v[0];
    if (v.size() > 1) r.y = v[1];
    if (v.size() > 2) r.width = v[2];
    if (v.size() > 3) r.height = v[3];
    return r;
  }
  /// From the 800 x 480 layout to a screen of `w` x `h` pixels.
  ScreenRect scaled(int w, int h) const {
    float a = w / 800.0f, b = h / 480.0f;
    return {x * a, y * b, width * a, height * b};
  }
};

}  // namespace game

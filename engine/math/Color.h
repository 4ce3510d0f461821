/*
 * A plain colour value with named constants, a hex text parser that reports bad input through its
 * result, and a clamped blend.
 */
#pragma once
// Linear RGBA colour, components 0..1.
#include <cstddef>
#include <string_view>

namespace engine {

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  /// "#rrggbb" or "#rrggbbaa"; false (and `out` untouched) for anything else.
  static bool fromHex(std::string_view s, Color& out) {
    auto hex = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float parts[4] = {1, 1, 1, 1};
    // Each pair of digits fills one part, so "#ff8000" gives 1, 128/255 and 0 and leaves alpha at
    // its preset 1. The length check guarantees that s[i + 1] exists.
    for (std::size_t i = 1; i < s.size(); i += 2) {
      int hi = hex(s[i]), lo = hex(s[i + 1]);
      if (hi < 0 || lo < 0) return false;
      parts[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only after every pair has parsed, which keeps out unchanged on failure.
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
  }
  static Color Lerp(const Color& a, const Color& b, float t) {
    // Clamping keeps the blend between a and b; alpha blends like the other parts.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

}  // namespace engine

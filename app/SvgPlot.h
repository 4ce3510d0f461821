/*
 * Maps data values to pixels and writes SVG markup piece by piece into a caller's string stream. A
 * picture starts with begin; each Panel then draws its frame before its curves, because later SVG
 * elements paint over earlier ones and the frame's rectangle is filled. The axis ranges come from
 * rangeOf, and every position goes through the panel's px and py. Nothing here writes the closing
 * svg tag, so the caller must.
 */
#pragma once
// Small pieces of the SVG pictures the kit tools draw: value ranges, ticked panels, polylines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace app::svg {

struct Range {
  double lo = 0.0, hi = 1.0;
  // Gives an empty range some width, since px and py divide by hi - lo: 3..3 becomes 2..4.
  void widen() {
    if (!(hi > lo)) {
      lo -= 1.0;
      hi += 1.0;
    }
  }
};

/// A rounded tick step that gives about five ticks over the range.
inline double tickStep(double span) {
  // The span must be positive for the logarithm. A span of 23 gives raw 4.6 and p 1, so the step
  // is 5.
  const double raw = span / 5.0;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * p) return m * p;
  // Reached only if rounding leaves raw just above 10 * p.
  return 10.0 * p;
}

inline std::string num(double v) {
  char b[32];
  // Summed tick steps can miss zero by a tiny amount; such a value is printed as 0.
  std::snprintf(b, sizeof b, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
  return b;
}

inline std::string escape(const std::string& s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

struct Panel {
  double left, top, width, height;
  std::string title, xLabel, yLabel;
  Range xr, yr;

  double px(double x) const { return left + (x - xr.lo) / (xr.hi - xr.lo) * width; }
  // SVG's y grows downwards, so yr.lo sits on the bottom edge. With top 60, height 330 and range
  // 0..2, the value 0.5 lands at 307.5.
  double py(double y) const { return top + height - (y - yr.lo) / (yr.hi - yr.lo) * height; }

  void frame(std::ostringstream& o) const {
    o << "<rect x='" << left << "' y='" << top << "' width='" << width << "' height='" << height
      << "' fill='#fbfbfd' stroke='#888'/>\n";
    // The vertical axis's unit goes with the title: rotated text renders poorly in some viewers.
    o << "<text x='" << left + width / 2 << "' y='" << top - 8 << "' text-anchor='middle' font-size='14'>"
      << escape(title + " " + yLabel) << "</text>\n";
    o << "<text x='" << left + width / 2 << "' y='" << top + height + 34 << "' text-anchor='middle' font-size='12'>"
      << escape(xLabel) << "</text>\n";
    const double xs = tickStep(xr.hi - xr.lo), ys = tickStep(yr.hi - yr.lo);
    // Starts at the first multiple of the step inside the range: from -4.7 with step 2, at -4. The
    // small slack keeps a last tick that rounding has pushed just past the end.
    for (double t = std::ceil(xr.lo / xs) * xs; t <= xr.hi + 1e-9; t += xs) {
      o << "<line x1='" << px(t) << "' y1='" << top << "' x2='" << px(t) << "' y2='" << top + height
        << "' stroke='#e2e2e8'/>\n";
      o << "<text x='" << px(t) << "' y='" << top + height + 16 << "' text-anchor='middle' font-size='11'>" << num(t)
        << "</text>\n";
    }
    for (double t = std::ceil(yr.lo / ys) * ys; t <= yr.hi + 1e-9; t += ys) {
      o << "<line x1='" << left << "' y1='" << py(t) << "' x2='" << left + width << "' y2='" << py(t)
        << "' stroke='#e2e2e8'/>\n";
      o << "<text x='" << left - 6 << "' y='" << py(t) + 4 << "' text-anchor='end' font-size='11'>" << num(t)
        << "</text>\n";
    }
  }

  // Needs at least one sample. In a panel 310 wide, 2000 samples give a stride of 3.
  template <class S, class X, class Y>
  void line(std::ostringstream& o, const std::vector<S>& s, X fx, Y fy, const char* colour) const {
    // At most about two points per pixel; the SVG stays small for long flights.
    const std::size_t stride = std::max<std::size_t>(1, s.size() / static_cast<std::size_t>(2 * width));
    o << "<polyline fill='none' stroke='" << colour << "' stroke-width='1.6' points='";
    for (std::size_t i = 0; i < s.size(); i += stride) o << px(fx(s[i])) << ',' << py(fy(s[i])) << ' ';
    // The stride may jump over the last sample, so it is added here and the curve reaches its end.
    o << px(fx(s.back())) << ',' << py(fy(s.back())) << "'/>\n";
  }
};

template <class S, class F>
Range rangeOf(const std::vector<S>& s, F f, bool includeZero) {
  // The first sample seeds both ends, so the list must not be empty.
  Range r{f(s.front()), f(s.front())};
  for (const S& x : s) {
    const double v = f(x);
    if (std::isfinite(v)) r.lo = std::min(r.lo, v), r.hi = std::max(r.hi, v);
  }
  if (includeZero) r.lo = std::min(r.lo, 0.0), r.hi = std::max(r.hi, 0.0);
  // Five percent of room at each end keeps the curve off the border: 0..2 becomes -0.1..2.1.
  const double pad = (r.hi - r.lo) * 0.05;
  r.lo -= pad;
  r.hi += pad;
  r.widen();
  return r;
}

/// The document's opening, a white page and the title on top.
inline void begin(std::ostringstream& o, int w, int h, const std::string& title) {
  o << "<?xml version='1.0' encoding='UTF-8'?>\n<svg xmlns='http://www.w3.org/2000/svg' width='" << w
    << "' height='" << h << "' viewBox='0 0 " << w << ' ' << h << "' font-family='sans-serif'>\n";
  o << "<rect width='100%' height='100%' fill='white'/>\n";
  o << "<text x='" << w / 2 << "' y='24' text-anchor='middle' font-size='16' font-weight='bold'>" << escape(title)
    << "</text>\n";
}

}  // namespace app::svg

#include "app/FlightPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace app {
namespace {

struct Range {
  double lo = 0.0, hi = 1.0;
  void widen() {
    if (!(hi > lo)) {
      lo -= 1.0;
      hi += 1.0;
    }
  }
};

/// A rounded tick step that gives about five ticks over the range.
double tickStep(double span) {
  const double raw = span / 5.0;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * p) return m * p;
  return 10.0 * p;
}

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
  return b;
}

std::string escape(const std::string& s) {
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

  template <class X, class Y>
  void line(std::ostringstream& o, const std::vector<FlightSample>& s, X fx, Y fy, const char* colour) const {
    // At most about two points per pixel; the SVG stays small for long flights.
    const std::size_t stride = std::max<std::size_t>(1, s.size() / static_cast<std::size_t>(2 * width));
    o << "<polyline fill='none' stroke='" << colour << "' stroke-width='1.6' points='";
    for (std::size_t i = 0; i < s.size(); i += stride) o << px(fx(s[i])) << ',' << py(fy(s[i])) << ' ';
    o << px(fx(s.back())) << ',' << py(fy(s.back())) << "'/>\n";
  }
};

template <class F>
Range rangeOf(const std::vector<FlightSample>& s, F f, bool includeZero) {
  Range r{f(s.front()), f(s.front())};
  for (const FlightSample& x : s) {
    const double v = f(x);
    if (std::isfinite(v)) r.lo = std::min(r.lo, v), r.hi = std::max(r.hi, v);
  }
  if (includeZero) r.lo = std::min(r.lo, 0.0), r.hi = std::max(r.hi, 0.0);
  const double pad = (r.hi - r.lo) * 0.05;
  r.lo -= pad;
  r.hi += pad;
  r.widen();
  return r;
}

}  // namespace

std::string flightPlotSvg(const std::vector<FlightSample>& samples, const std::string& title) {
  std::ostringstream o;
  o.precision(6);
  const int w = 1200, h = 520;
  o << "<?xml version='1.0' encoding='UTF-8'?>\n<svg xmlns='http://www.w3.org/2000/svg' width='" << w
    << "' height='" << h << "' viewBox='0 0 " << w << ' ' << h << "' font-family='sans-serif'>\n";
  o << "<rect width='100%' height='100%' fill='white'/>\n";
  o << "<text x='" << w / 2 << "' y='24' text-anchor='middle' font-size='16' font-weight='bold'>" << escape(title)
    << "</text>\n";
  if (samples.empty()) {
    o << "<text x='" << w / 2 << "' y='" << h / 2 << "' text-anchor='middle'>no samples</text>\n</svg>\n";
    return o.str();
  }
  auto t = [](const FlightSample& s) { return s.time; };
  auto alt = [](const FlightSample& s) { return static_cast<double>(s.y); };
  auto spd = [](const FlightSample& s) { return static_cast<double>(s.speed); };
  auto gx = [](const FlightSample& s) { return static_cast<double>(s.x); };
  auto gz = [](const FlightSample& s) { return static_cast<double>(s.z); };

  Panel a{70, 60, 330, 170, "Altitude", "time (s)", "(m)", rangeOf(samples, t, false),
          rangeOf(samples, alt, true)};
  Panel v{70, 320, 330, 150, "Speed", "time (s)", "(m/s)", rangeOf(samples, t, false),
          rangeOf(samples, spd, true)};
  // The ground track keeps one metre the same length on both axes.
  Range xr = rangeOf(samples, gx, false), zr = rangeOf(samples, gz, false);
  const double side = std::max(xr.hi - xr.lo, zr.hi - zr.lo);
  const double xc = (xr.lo + xr.hi) / 2, zc = (zr.lo + zr.hi) / 2;
  Panel g{520, 60, 640, 410, "Ground track", "z, forward (m)", "from above (vertical: x, right, m)",
          {zc - side * 0.5 * 640 / 410, zc + side * 0.5 * 640 / 410}, {xc - side * 0.5, xc + side * 0.5}};
  for (Panel* p : {&a, &v, &g}) p->frame(o);
  a.line(o, samples, t, alt, "#1f5fbf");
  v.line(o, samples, t, spd, "#c0392b");
  g.line(o, samples, gz, gx, "#2e8b57");
  o << "<circle cx='" << g.px(gz(samples.front())) << "' cy='" << g.py(gx(samples.front()))
    << "' r='4' fill='#2e8b57'/>\n";
  o << "<circle cx='" << g.px(gz(samples.back())) << "' cy='" << g.py(gx(samples.back()))
    << "' r='4' fill='none' stroke='#2e8b57' stroke-width='2'/>\n";
  o << "</svg>\n";
  return o.str();
}

}  // namespace app

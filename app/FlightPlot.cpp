/*
 * Writes one SVG text with three panels: altitude and speed against time on the left, the path
 * over the ground on the right. The value ranges are worked out first because each panel needs
 * them to turn seconds and metres into pixels; then come the frames, and the curves last so that
 * they lie on top. The samples have to be in flight order, since the first and last become the
 * start and end marks.
 */
#include "app/FlightPlot.h"

#include <algorithm>

#include "app/SvgPlot.h"

namespace app {

using svg::Panel;
using svg::Range;
using svg::rangeOf;

std::string flightPlotSvg(const std::vector<FlightSample>& samples, const std::string& title) {
  std::ostringstream o;
  o.precision(6);
  const int w = 1200, h = 520;
  svg::begin(o, w, h, title);
  // An empty flight is closed off here as a complete SVG, because front() and back() below need at
  // least one sample.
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
  // Both columns end at the same height: 320 + 150 here, 60 + 410 for the ground track.
  Panel v{70, 320, 330, 150, "Speed", "time (s)", "(m/s)", rangeOf(samples, t, false),
          rangeOf(samples, spd, true)};
  // The ground track keeps one metre the same length on both axes.
  Range xr = rangeOf(samples, gx, false), zr = rangeOf(samples, gz, false);
  // The longer of the two spans sets the scale for both axes, so the whole path fits.
  const double side = std::max(xr.hi - xr.lo, zr.hi - zr.lo);
  const double xc = (xr.lo + xr.hi) / 2, zc = (zr.lo + zr.hi) / 2;
  // The panel is 640 by 410 pixels, so the horizontal range is widened by 640 / 410. A path 2000 m
  // long and 100 m wide gives a side of 2000: 2000 m over 410 pixels and about 3122 m over 640,
  // both near 0.205 pixels per metre.
  Panel g{520, 60, 640, 410, "Ground track", "z, forward (m)", "from above (vertical: x, right, m)",
          {zc - side * 0.5 * 640 / 410, zc + side * 0.5 * 640 / 410}, {xc - side * 0.5, xc + side * 0.5}};
  for (Panel* p : {&a, &v, &g}) p->frame(o);
  a.line(o, samples, t, alt, "#1f5fbf");
  v.line(o, samples, t, spd, "#c0392b");
  g.line(o, samples, gz, gx, "#2e8b57");
  // A filled dot marks the start and the ring below marks the end, so both can be told apart when
  // the flight returns to where it began.
  o << "<circle cx='" << g.px(gz(samples.front())) << "' cy='" << g.py(gx(samples.front()))
    << "' r='4' fill='#2e8b57'/>\n";
  o << "<circle cx='" << g.px(gz(samples.back())) << "' cy='" << g.py(gx(samples.back()))
    << "' r='4' fill='none' stroke='#2e8b57' stroke-width='2'/>\n";
  o << "</svg>\n";
  return o.str();
}

}  // namespace app

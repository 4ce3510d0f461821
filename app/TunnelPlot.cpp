/*
 * Draws a wind tunnel result as three panels side by side and returns the whole SVG text. Only
 * points at zero sideslip are used; with fewer than two, a short message takes the place of the
 * panels. Otherwise the samples set the axis ranges, then frames, zero lines, curves and marked
 * dots are written in that order, so that the dots end up on top.
 */
#include "app/TunnelPlot.h"

#include "app/SvgPlot.h"
#include "kit/aero/WindTunnel.h"

namespace app {

using svg::Panel;
using svg::rangeOf;

namespace {

void dot(std::ostringstream& o, const Panel& p, double x, double y, const char* colour, const std::string& label) {
  // A coordinate that is not finite has no place in the picture, so neither dot nor label is
  // written.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  o << "<circle cx='" << p.px(x) << "' cy='" << p.py(y) << "' r='4' fill='" << colour << "'/>\n";
  // Labels near the right edge go to the left of their dot, inside the panel.
  const bool right = p.px(x) > p.left + 0.7 * p.width;
  o << "<text x='" << p.px(x) + (right ? -7 : 7) << "' y='" << p.py(y) - 6 << "' font-size='11' fill='" << colour
    << "'" << (right ? " text-anchor='end'" : "") << ">"
    << svg::escape(label) << "</text>\n";
}

}  // namespace

std::string tunnelPlotSvg(const kit::TunnelResult& r, const std::string& title) {
  std::ostringstream o;
  o.precision(6);
  const int w = 1200, h = 460;
  svg::begin(o, w, h, title);
  std::vector<kit::TunnelPoint> s;
  // Points at other sideslip angles belong to other curves and would make the line jump back and
  // forth.
  for (const kit::TunnelPoint& p : r.points)
    if (p.beta == 0.0f) s.push_back(p);
  // A curve needs two points, and rangeOf needs at least one. The document is closed here too, so
  // the result is still a complete picture.
  if (s.size() < 2) {
    o << "<text x='" << w / 2 << "' y='" << h / 2
      << "' text-anchor='middle'>no sweep at zero sideslip to draw</text>\n</svg>\n";
    return o.str();
  }
  auto alpha = [](const kit::TunnelPoint& p) { return static_cast<double>(p.alpha); };
  auto cl = [](const kit::TunnelPoint& p) { return static_cast<double>(p.CL); };
  auto cd = [](const kit::TunnelPoint& p) { return static_cast<double>(p.CD); };
  auto cm = [](const kit::TunnelPoint& p) { return static_cast<double>(p.Cm); };
  // The coefficient axes include zero, which keeps the zero lines below inside their panels; the
  // angle axis fits the sweep alone.
  Panel lift{70, 60, 310, 330, "Lift curve", "angle of attack (degrees)", "CL", rangeOf(s, alpha, false),
             rangeOf(s, cl, true)};
  Panel polar{470, 60, 310, 330, "Drag polar", "CD", "CL", rangeOf(s, cd, true), rangeOf(s, cl, true)};
  Panel moment{870, 60, 310, 330, "Pitching moment", "angle of attack (degrees)", "Cm", rangeOf(s, alpha, false),
               rangeOf(s, cm, true)};
  for (Panel* p : {&lift, &polar, &moment}) p->frame(o);
  // Zero lines, so the trim and the sign of the moment read at a glance.
  o << "<line x1='" << moment.left << "' y1='" << moment.py(0) << "' x2='" << moment.left + moment.width << "' y2='"
    << moment.py(0) << "' stroke='#999' stroke-dasharray='4 3'/>\n";
  o << "<line x1='" << lift.left << "' y1='" << lift.py(0) << "' x2='" << lift.left + lift.width << "' y2='"
    << lift.py(0) << "' stroke='#999' stroke-dasharray='4 3'/>\n";
  lift.line(o, s, alpha, cl, "#1f5fbf");
  polar.line(o, s, cd, cl, "#c0392b");
  moment.line(o, s, alpha, cm, "#2e8b57");

  const kit::TunnelFigures& f = r.figures;
  // Picks the sample closest to an angle, so a dot takes its values from a computed point. On a
  // tie the earlier one stays: with samples at 14 and 16 degrees, 15 gives 14.
  auto nearest = [&](float a) {
    const kit::TunnelPoint* best = &s.front();
    for (const kit::TunnelPoint& p : s)
      if (std::fabs(p.alpha - a) < std::fabs(best->alpha - a)) best = &p;
    return *best;
  };
  const kit::TunnelPoint stall = nearest(f.stallAlpha);
  // If the sweep shows no stall, the same dot is labelled as the highest lift instead.
  dot(o, lift, stall.alpha, stall.CL, "#7b3fa0", f.stalls ? "stall" : "highest lift");
  if (f.maxLD > 0.0f) {
    const kit::TunnelPoint b = nearest(f.maxLDAlpha);
    // Rounded to one decimal: 12.34 is shown as 12.3.
    dot(o, polar, b.CD, b.CL, "#7b3fa0", "best L/D " + svg::num(std::round(f.maxLD * 10) / 10));
  }
  // Placed at the trim angle itself, not at the nearest sample, and so exactly on the dashed zero
  // line.
  if (f.trimmed) dot(o, moment, f.trimAlpha, 0.0, "#7b3fa0", "trim " + svg::num(std::round(f.trimAlpha * 10) / 10));
  o << "</svg>\n";
  return o.str();
}

}  // namespace app

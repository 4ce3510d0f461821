/*
 * Holds an aircraft file in a virtual wind tunnel over a range of angles and reports the forces,
 * the coefficients and the figures drawn from them. The options are parsed into TunnelOptions,
 * WindTunnel::run fills one TunnelResult, and every output is made from that result: the CSV file
 * and the picture first, then either JSON or text on out. Bad input and a failed run end with code
 * 2, an unwritable file with code 1. The log's echo is muted during the run only.
 */
#include "app/KitTunnelCommand.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/TunnelPlot.h"
#include "engine/content/ContentFolder.h"
#include "engine/log/Log.h"
#include "kit/aero/WindTunnel.h"

namespace app {
namespace {

using json = nlohmann::ordered_json;

/// FROM:TO:STEP, or one angle.
bool parseRange(const std::string& text, kit::TunnelRange& r) {
  // The tail character makes the match exact: "-5:15:1" converts three items and is taken, while
  // "-5:15:1x" converts four. "4:8" fails both forms, since the second reads 4 and then finds the
  // colon as its tail.
  float a = 0, b = 0, c = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%f:%f:%f%c", &a, &b, &c, &tail) == 3) {
    r = {a, b, c};
    return true;
  }
  if (std::sscanf(text.c_str(), "%f%c", &a, &tail) == 1) {
    // A single angle becomes a range that starts and ends at the same value, with a step that is
    // not zero: "4" gives {4, 4, 1}.
    r = {a, a, 1.0f};
    return true;
  }
  return false;
}

/// NAME=VALUE[,NAME=VALUE...]
bool parseControls(const std::string& text, std::vector<kit::TunnelControl>& out) {
  // "elevator=0.6,flaps=1" gives two entries. An item without "=", without a name or with anything
  // after its number refuses the whole text, and so does an empty item between two commas; a comma
  // at the very end is accepted, because getline yields no item after it. Names are not checked
  // here, and on failure out may already hold the earlier pairs.
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto eq = item.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    float v = 0;
    char tail = 0;
    if (std::sscanf(item.c_str() + eq + 1, "%f%c", &v, &tail) != 1) return false;
    out.push_back({item.substr(0, eq), v});
  }
  return !out.empty();
}

// A value that would round to zero is replaced by 0.0, so no minus sign is left on it: with 3
// digits the limit is 0.0005, and -0.0004 prints as "0.000" instead of "-0.000".
std::string fixed(double v, int digits) {
  char b[48];
  std::snprintf(b, sizeof b, "%.*f", digits, std::fabs(v) < 0.5 * std::pow(10.0, -digits) ? 0.0 : v);
  return b;
}

// Returns json and not a double so that it can answer null: JSON has no way to write infinity or
// NaN. Otherwise the value is scaled, rounded and scaled back: 1.2346 to 3 digits becomes 1234.6,
// then 1235, then 1.235.
json round(double v, int digits) {
  if (!std::isfinite(v)) return nullptr;
  const double k = std::pow(10.0, digits);
  return std::round(v * k) / k;
}

// The thirteen names stand in the order of writeCsv's values. CL and Cl are different columns that
// differ only in case, so a reader of the table has to respect case.
const char* kCsvHeader = "alpha,beta,lift,drag,side,CL,CD,CY,Cl,Cm,Cn,LD,stall\n";

void writeCsv(std::ostream& o, const kit::TunnelPoint& p) {
  char line[512];
  std::snprintf(line, sizeof line, "%g,%g,%.3f,%.3f,%.3f,%.5f,%.5f,%.5f,%.5f,%.5f,%.5f,%.4f,%.4f\n", p.alpha, p.beta,
                p.lift, p.drag, p.side, p.CL, p.CD, p.CY, p.Cl, p.Cm, p.Cn, p.LD, p.stall);
  o << line;
}

// The keys come out in the order they are set here, because json is the ordered variant. A figure
// that the run could not determine is written as null under its usual key, so a reader finds the
// same keys each time.
json toJson(const kit::TunnelResult& r, const kit::TunnelOptions& o) {
  const kit::TunnelReference& ref = r.reference;
  const kit::TunnelFigures& f = r.figures;
  json j;
  j["aircraft"] = r.aircraftName;
  j["file"] = o.file.string();
  j["speed"] = o.speed;
  j["altitude"] = o.altitude;
  // Started as an object so that no held controls gives {} and not null. A channel named twice
  // keeps its last value here.
  json controls = json::object();
  for (const kit::TunnelControl& c : o.controls) controls[c.channel] = c.value;
  j["controls"] = controls;
  // In a braced list, the library makes an object when every element is a pair that begins with a
  // string, and an array otherwise. That is why the three numbers of centerOfMass become an array
  // inside an object.
  j["reference"] = {{"area", round(ref.area, 4)},
                    {"chord", round(ref.chord, 4)},
                    {"span", round(ref.span, 4)},
                    {"wing", ref.wing},
                    {"mass", round(ref.mass, 3)},
                    {"weight", round(ref.weight, 3)},
                    {"airdensity", round(ref.airdensity, 5)},
                    {"dynamicPressure", round(ref.dynamicPressure, 3)},
                    {"centerOfMass", {round(ref.centerOfMass.x, 4), round(ref.centerOfMass.y, 4),
                                      round(ref.centerOfMass.z, 4)}},
                    {"surfaces", ref.surfaces},
                    {"elevator", ref.hasElevator}};
  // Started as an array, so that an empty sweep gives [] and not null.
  json points = json::array();
  for (const kit::TunnelPoint& p : r.points)
    points.push_back({{"alpha", p.alpha},   {"beta", p.beta},         {"lift", round(p.lift, 3)},
                      {"drag", round(p.drag, 3)}, {"side", round(p.side, 3)}, {"CL", round(p.CL, 5)},
                      {"CD", round(p.CD, 5)},  {"CY", round(p.CY, 5)},   {"Cl", round(p.Cl, 5)},
                      {"Cm", round(p.Cm, 5)},  {"Cn", round(p.Cn, 5)},   {"LD", round(p.LD, 4)},
                      {"stall", round(p.stall, 4)}});
  j["points"] = points;
  json fig;
  // The alpha, CLmax and speed are written in both cases; inSweep tells whether they belong to a
  // real stall or just to the highest CL that was reached.
  fig["stall"] = {{"inSweep", f.stalls}, {"alpha", round(f.stallAlpha, 3)}, {"CLmax", round(f.CLmax, 5)},
                  {"speed", round(f.stallSpeed, 3)}};
  fig["maxLD"] = {{"ratio", round(f.maxLD, 4)}, {"alpha", round(f.maxLDAlpha, 3)}};
  // Two levels of absence: the whole entry is null without a trim angle, and glideSpeed alone is
  // null when there is a trim angle but no positive glide speed.
  fig["trim"] = f.trimmed ? json{{"alpha", round(f.trimAlpha, 3)}, {"LD", round(f.trimLD, 4)},
                                 {"glideSpeed", f.trimSpeed > 0.0f ? round(f.trimSpeed, 3) : json(nullptr)}}
                          : json(nullptr);
  fig["neutralPoint"] = f.hasNeutralPoint ? json{{"z", round(f.neutralPoint, 4)}, {"staticMargin", round(f.staticMargin, 4)}}
                                          : json(nullptr);
  // The speed repeats the one asked for, since the other values of this entry hold at that speed
  // only.
  fig["level"] = f.levelTrimmed ? json{{"speed", o.speed},
                                       {"CL", round(f.levelCL, 5)},
                                       {"alpha", round(f.levelAlpha, 3)},
                                       {"elevator", round(f.levelElevator, 4)},
                                       {"Cm", round(f.levelCm, 5)}}
                                : json(nullptr);
  fig["bestGlide"] = f.glide ? json{{"ratio", round(f.bestGlideRatio, 4)},
                                    {"speed", round(f.bestGlideSpeed, 3)},
                                    {"alpha", round(f.bestGlideAlpha, 3)},
                                    {"elevator", round(f.bestGlideElevator, 4)}}
                             : json(nullptr);
  j["figures"] = fig;
  j["notes"] = r.notes;
  return j;
}

void printText(const kit::TunnelResult& r, const kit::TunnelOptions& o, std::ostream& out) {
  const kit::TunnelReference& ref = r.reference;
  const kit::TunnelFigures& f = r.figures;
  out << "aircraft " << r.aircraftName << " (" << ref.surfaces << " surfaces), " << r.points.size() << " points at "
      << o.speed << " m/s, air density " << fixed(ref.airdensity, 3) << " kg/m3\n";
  out << "reference: wing area " << fixed(ref.area, 3) << " m2 (" << ref.wing.size() << " surfaces), mean chord "
      << fixed(ref.chord, 3) << " m, span " << fixed(ref.span, 3) << " m; mass " << fixed(ref.mass, 1)
      << " kg, centre of mass (" << fixed(ref.centerOfMass.x, 3) << ", " << fixed(ref.centerOfMass.y, 3) << ", "
      << fixed(ref.centerOfMass.z, 3) << ") m\n";
  if (!o.controls.empty()) {
    out << "held controls:";
    for (const kit::TunnelControl& c : o.controls) out << " " << c.channel << " " << c.value;
    out << "\n";
  }
  // Each heading is set to the width of its column in the row format below: 7 characters for
  // alpha, then a space and 6 for beta, then a space and 8 for each coefficient. Change the two
  // together.
  out << "  alpha   beta       CL       CD       CY       Cl       Cm       Cn     L/D  stall\n";
  for (const kit::TunnelPoint& p : r.points) {
    // No "-0.0000": a value that rounds to zero prints as zero.
    auto z = [](float v) { return std::fabs(v) < 5e-5f ? 0.0f : v; };
    // The limit of 5e-5 in z is half a unit of the fourth decimal, so it belongs to the %8.4f
    // columns; another precision needs another limit.
    char line[256];
    std::snprintf(line, sizeof line, "%7.2f %6.2f %8.4f %8.4f %8.4f %8.4f %8.4f %8.4f %7.2f %6.2f\n", p.alpha, p.beta,
                  z(p.CL), z(p.CD), z(p.CY), z(p.Cl), z(p.Cm), z(p.Cn), p.LD, p.stall);
    out << line;
  }
  // Without a stall the same three fields describe the highest CL of the sweep, which is why the
  // wording changes and the numbers do not.
  if (f.stalls)
    out << "stall: CLmax " << fixed(f.CLmax, 3) << " at " << fixed(f.stallAlpha, 1) << " degrees, stall speed "
        << fixed(f.stallSpeed, 1) << " m/s\n";
  else
    out << "stall: none in the sweep; highest CL " << fixed(f.CLmax, 3) << " at " << fixed(f.stallAlpha, 1)
        << " degrees (speed at it " << fixed(f.stallSpeed, 1) << " m/s)\n";
  out << "best L/D of the polar: " << fixed(f.maxLD, 2) << " at " << fixed(f.maxLDAlpha, 1) << " degrees\n";
  // The order of the tests matters: a trim angle with a glide speed, then a trim angle without
  // one, then no trim angle at all. With the second test first, the glide speed would never be
  // printed.
  if (f.trimmed && f.trimSpeed > 0.0f)
    out << "trim at the held controls: alpha " << fixed(f.trimAlpha, 2) << " degrees, L/D " << fixed(f.trimLD, 2)
        << ", glide speed " << fixed(f.trimSpeed, 1) << " m/s\n";
  else if (f.trimmed)
    out << "trim at the held controls: alpha " << fixed(f.trimAlpha, 2)
        << " degrees, where the lift is not upwards: no glide\n";
  else
    out << "trim at the held controls: none in the sweep (no angle where the pitching moment turns nose down)\n";
  if (f.hasNeutralPoint) {
    // A smaller z lies further back. With the centre of mass at 0.10 and the neutral point at
    // -0.05, behind is 0.15 and the text says "0.150 m behind"; a negative difference prints as
    // "ahead of", with its sign removed.
    const float behind = ref.centerOfMass.z - f.neutralPoint;
    out << "neutral point: z " << fixed(f.neutralPoint, 3) << " m, " << fixed(std::fabs(behind), 3) << " m "
        << (behind >= 0 ? "behind" : "ahead of") << " the centre of mass: static margin "
        << fixed(f.staticMargin * 100.0f, 1) << " % of the chord" << (f.staticMargin < 0 ? " (unstable in pitch)" : "")
        << "\n";
  }
  // The pitching moment left over is printed only for an aircraft without an elevator, which has
  // nothing to cancel it with.
  if (f.levelTrimmed)
    out << "level flight at " << o.speed << " m/s: CL " << fixed(f.levelCL, 3) << ", alpha " << fixed(f.levelAlpha, 2)
        << " degrees, elevator " << fixed(f.levelElevator, 3)
        << (ref.hasElevator ? "" : ", pitching moment left Cm " + fixed(f.levelCm, 4)) << "\n";
  else
    out << "level flight at " << o.speed << " m/s: CL " << fixed(f.levelCL, 3)
        << " cannot be trimmed within the sweep\n";
  if (f.glide)
    out << "best glide: 1 : " << fixed(f.bestGlideRatio, 2) << " at " << fixed(f.bestGlideSpeed, 1) << " m/s (alpha "
        << fixed(f.bestGlideAlpha, 2) << " degrees, elevator " << fixed(f.bestGlideElevator, 3) << ")\n";
  for (const std::string& n : r.notes) out << "note: " << n << "\n";
}

}  // namespace

int kitTunnelCommand(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine cl(args, {"speed", "altitude", "alpha", "beta", "controls", "csv", "plot", "content-dir"}, {"json"});
  kit::TunnelOptions o;
  // The lower bound keeps out zero and negative speeds: aerodynamic coefficients are forces
  // divided by the dynamic pressure, and that is zero in still air.
  if (auto s = cl.number("speed", 0.001, 1000.0)) o.speed = static_cast<float>(*s);
  if (auto h = cl.number("altitude", 0.0, 100000.0)) o.altitude = static_cast<float>(*h);
  // For mistakes on the command line, hence the usage text. A failure of the run itself is
  // reported further down without it.
  auto fail = [&](const std::string& message) {
    err << "airborne kit tunnel: " << message << "\nusage: airborne " << kKitTunnelUsage << "\n";
    return 2;
  };
  // Comes after the number() calls so that their errors are caught too, and before the texts are
  // parsed so that the first error is the one reported.
  if (!cl.ok()) return fail(cl.error());
  if (cl.value("alpha") && !parseRange(*cl.value("alpha"), o.alpha))
    return fail("--alpha needs FROM:TO:STEP in degrees, as in --alpha -5:15:1, or one angle");
  if (cl.value("beta") && !parseRange(*cl.value("beta"), o.beta))
    return fail("--beta needs FROM:TO:STEP in degrees, as in --beta -10:10:5, or one angle");
  if (cl.value("controls") && !parseControls(*cl.value("controls"), o.controls))
    return fail("--controls needs NAME=VALUE pairs separated by commas, as in --controls elevator=0.6,flaps=1");
  if (cl.positional().empty()) return fail("which aircraft file?");
  if (cl.positional().size() > 1) return fail("one aircraft file only, not also \"" + cl.positional()[1] + "\"");
  o.file = cl.positional()[0];
  std::string folderError;
  // A folder that is already current is kept and --content-dir is then not looked at. A failed
  // selection stops the command only if the user named a folder; otherwise the run goes on without
  // one.
  if (engine::ContentFolder::current().empty() &&
      !engine::ContentFolder::select(cl.value("content-dir").value_or(""), folderError) && cl.has("content-dir"))
    return fail(folderError);

  const bool echo = engine::Log::echo();
  engine::Log::setEcho(false);  // the assembly's diagnostics would drown the table
  kit::TunnelResult result;
  std::string error;
  const bool ok = kit::WindTunnel::run(o, result, error);
  // Restored before ok is looked at, so that both outcomes leave the echo as it was.
  engine::Log::setEcho(echo);
  if (!ok) {
    err << "airborne kit tunnel: " << error << "\n";
    return 2;
  }

  // The files come before the report on out, so a failed write ends the command with nothing
  // printed there.
  if (auto path = cl.value("csv")) {
    std::ofstream csv(*path, std::ios::binary | std::ios::trunc);
    csv << kCsvHeader;
    for (const kit::TunnelPoint& p : result.points) writeCsv(csv, p);
    // One test after the close covers the open, the writes and the final flush, since a stream
    // that has failed stays failed.
    csv.close();
    if (!csv) {
      err << "airborne kit tunnel: cannot write " << *path << "\n";
      return 1;
    }
  }
  if (auto path = cl.value("plot")) {
    std::ostringstream title;
    title << o.file.filename().string() << " in the tunnel at " << o.speed << " m/s";
    std::ofstream svg(*path, std::ios::binary | std::ios::trunc);
    svg << tunnelPlotSvg(result, title.str());
    svg.close();
    if (!svg) {
      err << "airborne kit tunnel: cannot write " << *path << "\n";
      return 1;
    }
  }
  // JSON takes the place of the text and is never mixed with it, so the output can be piped
  // straight into a parser.
  if (cl.has("json")) out << toJson(result, o).dump(2) << "\n";
  else printText(result, o, out);
  return 0;
}

}  // namespace app

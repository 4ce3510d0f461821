/*
 * Turns a command line into flight options, flies the aircraft through FlightRun and reports the
 * flight as a CSV table, an SVG picture and a text summary. All the input is checked before the
 * flight, and bad input ends with code 2 and a message on err. CSV rows are written by a callback
 * while the flight runs; the picture and the summary are drawn afterwards from the rows kept in
 * the result. A flight that diverged or a file that cannot be written ends with code 1.
 */
#include "app/KitFlyCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/FlightPlot.h"
#include "engine/content/ContentFolder.h"
#include "engine/input/InputScript.h"
#include "engine/log/Log.h"
#include "kit/aero/FlightRun.h"
#include "kit/controls/GAircraftController.h"

namespace app {
namespace {

bool parseVector(const std::string& text, engine::Vector3& v) {
  float x = 0, y = 0, z = 0;
  char tail = 0;
  // The extra %c catches anything after the third number: "0,0,-5" converts three items and
  // passes, "0,0,-5x" converts four and "0,0" only two, so both are refused. scanf also reads
  // "inf" and "nan", hence the isFinite test at the end.
  if (std::sscanf(text.c_str(), "%f,%f,%f%c", &x, &y, &z, &tail) != 3) return false;
  v = {x, y, z};
  return v.isFinite();
}

// The order here is the order of the values in writeRow; a column added to one must be added to
// the other at the same place. The pivots' columns follow these and are named when the first row
// arrives.
const char* kCsvHeader =
    "time,x,y,z,vx,vy,vz,pitch,heading,roll,speed,stall,lift,drag,"
    "elevator,ailerons,rudder,throttle,gears,flaps,brakes,trails";

void writeRow(std::ostream& o, const kit::FlightRow& r) {
  char line[512];
  const kit::FlightChannels& c = r.channels;
  std::snprintf(line, sizeof line,
                "%.2f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.3f,%.3f,%.3f,%.4f,%.4f,%.3f,%.3f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,"
                "%.4f,%.4f",
                r.time, r.position.x, r.position.y, r.position.z, r.velocity.x, r.velocity.y, r.velocity.z,
                r.attitude.x, r.attitude.y, r.attitude.z, r.speed, r.stall, r.lift, r.drag, c.elevator, c.ailerons,
                c.rudder, c.throttle, c.gears, c.flaps, c.brakes, c.trails);
  o << line;
  // One more column for each pivot, in the order in which the header lists result.pivotNames.
  for (float a : r.pivots) {
    std::snprintf(line, sizeof line, ",%.3f", a);
    o << line;
  }
  o << "\n";
}

}  // namespace

int kitFlyCommand(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine cl(args, {"seconds", "speed", "altitude", "wind", "csv", "plot", "input", "controller", "engage", "target"}, {});
  kit::FlightOptions o;
  if (auto s = cl.number("seconds", 0.0, 100000.0)) o.seconds = *s;
  if (auto s = cl.number("speed", -1000.0, 1000.0)) o.speed = static_cast<float>(*s);
  if (auto h = cl.number("altitude", 0.0, 100000.0)) o.altitude = static_cast<float>(*h);
  if (auto e = cl.number("engage", 0.0, 100000.0)) o.engageAt = *e;
  // The cl.ok() guard lets an earlier command line error keep its own message further down,
  // instead of being hidden by a complaint about the wind.
  if (cl.ok() && cl.value("wind") && !parseVector(*cl.value("wind"), o.wind)) {
    err << "airborne kit fly: --wind needs three numbers X,Y,Z, as in --wind 0,0,-5\n";
    return 2;
  }
  if (cl.ok() && cl.value("target") && !parseVector(*cl.value("target"), o.target)) {
    err << "airborne kit fly: --target needs three numbers X,Y,Z, as in --target 0,100,5000\n";
    return 2;
  }
  // A flag of its own, because 0,0,0 is a valid target and cannot stand for "none given".
  o.hasTarget = cl.ok() && cl.value("target");
  if (cl.ok() && cl.value("controller")) {
    o.controller = *cl.value("controller");
    // Only the check needs the converted type; the options carry the scheme on as text.
    kit::GAircraftController::TAircraftControllerType type;
    if (!kit::GAircraftController::toType(o.controller, type)) {
      err << "airborne kit fly: no control scheme \"" << o.controller
          << "\"; one of bypass, helicopter_autolevel, airplane_autolevel, airplane_goto, airplaned_goto,\n"
             "  airplane2_goto, airplaned, airplane_fast_autolevel, basic_touch_control, airplanep_goto\n";
      return 2;
    }
  }
  // The message takes the first case that holds: a command line error, no file, more than one
  // file, and only then the missing --seconds. The second file name is read only when there are at
  // least two words.
  if (!cl.ok() || cl.positional().size() != 1 || !cl.has("seconds")) {
    err << "airborne kit fly: "
        << (!cl.ok() ? cl.error()
                     : cl.positional().empty() ? std::string("which aircraft file?")
                     : cl.positional().size() > 1 ? "one aircraft file only, not also \"" + cl.positional()[1] + "\""
                                                  : std::string("--seconds is required"))
        << "\nusage: airborne " << kKitFlyUsage << "\n";
    return 2;
  }
  o.file = cl.positional()[0];
  // Prefab entries inside the file resolve in the content folder when there is one.
  std::string folderError;
  // The result is dropped on purpose of the flow: with no content folder the flight still goes
  // ahead, and folderError is not shown.
  if (engine::ContentFolder::current().empty()) engine::ContentFolder::select("", folderError);

  // Declared outside the block that loads it, because o.input keeps its address and the flight
  // reads through that pointer.
  engine::InputScript script;
  if (auto path = cl.value("input")) {
    std::string error;
    if (!engine::InputScript::load(*path, script, error)) {
      err << "airborne kit fly: " << error << "\n";
      return 2;
    }
    o.input = &script;
  }

  std::ofstream csv;
  bool header = false;
  // Opened before the flight, so a path that cannot be written is reported before any time is
  // spent flying. Opening also empties an existing file, even when the flight then fails.
  if (auto path = cl.value("csv")) {
    csv.open(*path, std::ios::binary | std::ios::trunc);
    if (!csv) {
      err << "airborne kit fly: cannot write " << *path << "\n";
      return 1;
    }
  }

  const bool echo = engine::Log::echo();
  engine::Log::setEcho(false);  // the assembly's diagnostics would drown the table
  kit::FlightResult result;
  std::string error;
  // The callback reads result while run is still filling it, so pivotNames has to be complete
  // before the first row is handed over. A flight without rows leaves an empty CSV file, with no
  // header.
  const bool ok = kit::FlightRun::run(o, result, error, [&](const kit::FlightRow& r) {
    if (!csv.is_open()) return;
    if (!header) {  // the pivots' columns are known once the aircraft has assembled
      csv << kCsvHeader;
      for (const std::string& n : result.pivotNames) csv << ",pivot " << n;
      csv << "\n";
      header = true;
    }
    writeRow(csv, r);
  });
  // Put back before the error check, so that the early return below does not leave the log muted.
  engine::Log::setEcho(echo);
  if (!ok) {
    err << "airborne kit fly: " << error << "\n";
    return result.diverged ? 1 : 2;  // a file that cannot be flown is bad input, as for kit inspect
  }
  if (csv.is_open()) {
    // Closing flushes the last buffered rows, so a full disk may show only now; testing the stream
    // before the close would miss it.
    csv.close();
    if (!csv) {
      err << "airborne kit fly: writing " << *cl.value("csv") << " failed\n";
      return 1;
    }
  }

  if (auto path = cl.value("plot")) {
    std::vector<FlightSample> samples;
    samples.reserve(result.rows.size());
    for (const kit::FlightRow& r : result.rows)
      samples.push_back({r.time, r.position.x, r.position.y, r.position.z, r.speed});
    std::ostringstream title;
    title << o.file.filename().string() << ": " << o.speed << " m/s at " << o.altitude << " m";
    // A failed open needs no check of its own: the stream stays failed through the write and the
    // close, and the one test below reports it.
    std::ofstream svg(*path, std::ios::binary | std::ios::trunc);
    svg << flightPlotSvg(samples, title.str());
    svg.close();
    if (!svg) {
      err << "airborne kit fly: cannot write " << *path << "\n";
      return 1;
    }
  }

  // A short summary on stdout.
  out << "aircraft " << result.aircraftName << " (" << result.surfaces << " surfaces), " << result.rows.size()
      << " steps\n";
  if (result.colliders == 0)
    out << "note: the aircraft has no collider: it cannot touch the ground, and its rigid body has the\n"
           "      physics default inertia; colliders (or kineticsInertiaTensor) give it a real one\n";
  if (!result.rows.empty()) {
    const kit::FlightRow& last = result.rows.back();
    // Rows may go on after the touchdown, so the distance and the height are taken where the
    // aircraft met the ground and not where it came to rest.
    const engine::Vector3 end = result.touchedDown ? result.touchdownPosition : last.position;
    const float lost = o.altitude - end.y;
    // Measured over the ground from x = 0, z = 0. From 100 m altitude to a touchdown at (300, 0,
    // 400), along is 500, lost is 100 and the glide ratio is 5.
    const float along = std::sqrt(end.x * end.x + end.z * end.z);
    if (result.touchedDown)
      out << "touched down at " << result.touchdownTime << " s at (" << end.x << ", " << end.y << ", " << end.z
          << ") m, " << result.touchdownSpeed << " m/s\n";
    else
      out << "still flying at (" << end.x << ", " << end.y << ", " << end.z << ") m, " << last.speed << " m/s\n";
    out << "distance " << along << " m, height lost " << lost << " m";
    // Without a loss of height there is no glide ratio, and this also keeps the division away from
    // zero.
    if (lost > 0.0f) out << ", glide ratio " << along / lost;
    out << "\n";
    float maxRoll = 0.0f, maxPitch = 0.0f;
    for (const kit::FlightRow& r : result.rows) {
      // Keeps whatever the aircraft does on the ground out of the largest angles. The final
      // attitude printed below still comes from the very last row.
      if (result.touchedDown && r.time >= result.touchdownTime) break;
      maxRoll = std::max(maxRoll, std::fabs(r.attitude.z));
      maxPitch = std::max(maxPitch, std::fabs(r.attitude.x));
    }
    out << "attitude at the end: pitch " << last.attitude.x << ", heading " << last.attitude.y << ", roll "
        << last.attitude.z << " degrees (largest roll " << maxRoll << ", pitch " << maxPitch << ")\n";
    if (!result.controller.empty()) out << "control scheme " << result.controller << "\n";
    if (result.guns > 0)
      out << "guns: " << result.guns << ", " << result.shots << " shots, " << result.hits << " hits\n";
    if (!result.trails.empty()) {
      out << "trails:";
      // The name is cut at its first underscore; when it has none, find gives npos and substr
      // keeps the whole name.
      for (const kit::FlightTrail& t : result.trails)
        out << " " << t.name.substr(0, t.name.find('_')) << " " << t.points << " points " << t.length << " m;";
      out << "\n";
    }
    if (result.crashed) {
      out << "crashed at " << result.crashTime << " s";
      if (result.crashBrakes > 0)
        out << "; " << result.crashBrakes << " wheels hold the crash brake (" << result.crashBrakeTorque << " N·m)";
      out << "\n";
    }
  }
  // A crash is a result of the flight and not a failure of the command, so it ends with 0 as well.
  return 0;
}

}  // namespace app

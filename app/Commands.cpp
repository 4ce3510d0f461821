/*
 * Turns the program's words into one command call and an exit code. runMain guards dispatch, which
 * answers help and version itself, looks the first word up in the commands() table, and leaves an
 * empty list or one that starts with another option to the window runner. The usage text is
 * printed from the same table, so a new row is at once callable and listed. Two helpers check the
 * data folder and the level number for commands that take them.
 */
#include "app/Commands.h"

#include "app/FlyCommand.h"
#include "app/WindowRunner.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "game/level/GameManager.h"

#include <exception>
#include <filesystem>
#include <new>
#include <ostream>

namespace app {

const std::vector<Command>& commands() {
  // Built on the first call and kept until the program ends, so the returned reference and the
  // rows' pointers stay valid.
  static const std::vector<Command> list = {
      {"run", "run [--scene NAME] [--frames N | --seconds S] [--frame-length S] [--data-dir DIR] [--content-dir DIR] [--input FILE] [--level N] [--ads FILE] [--record FILE]",
       "run a scene headless and print a JSON report (--record: also write the level played as a replay)", &runCommand},
      {"replay", "replay FILE [--window] [--speed K] [--json] [--content-dir DIR] [--size WxH] [--screenshot OUT.png --screenshot-after S]",
       "play a recorded level run again and say whether its outcome and path match the recording", &replayCommand},
      {"validate", "validate [--scene NAME] [--level N] [--plane P] [--json] [--content-dir DIR]",
       "fly every level of the mode scenes with the autopilot; exit 1 if one cannot be won", &validateCommand},
      {"prefs", "prefs list | get KEY | set KEY VALUE [--int|--float|--text] | reset  [--data-dir DIR]",
       "look at and mend the preference store", &prefsCommand},
      {"kit", "kit inspect FILE [--json] | kit fly FILE --seconds S [...] | kit tunnel FILE [...]",
       "kit aircraft files: what assembly finds, a headless flight, the wind tunnel (airborne kit --help)", &kitCommand},
      {"fly", kFlyUsage,
       "fly a kit aircraft file in a window, on the runway of the \"Airfield\" scene (keys on screen)", &flyCommand},
  };
  return list;
}

void printUsage(std::ostream& os) {
  os << "Airborne " << AIRBORNE_VERSION << ": an arcade flight game and an aircraft physics kit.\n\n"
     << "usage:\n"
     << "  airborne [--scene NAME] [--level N] [--screenshot OUT.png [--screenshot-after S]] [--size WxH]\n"
     << "           [--fullscreen] [--no-vsync] [--frames N] [--frame-length S] [--input FILE] [--data-dir DIR]\n"
     << "           [--content-dir DIR] [--ads FILE] [--autopilot] [--quality 0-5] [--quiet]\n"
     << "      play in a window, from the first screen unless --scene names another (F11: full screen;\n"
     << "      levels count from 0; a screenshot ends the run; several times, a,b,c, give OUT-1.png ...)\n"
     << "  airborne --help | --version\n";
  for (const Command& c : commands()) os << "  airborne " << c.usage << "\n      " << c.summary << "\n";
}

namespace {

int dispatch(const Args& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      printUsage(out);
      return 0;
    }
    if (args[0] == "--version") {
      out << "airborne " << AIRBORNE_VERSION << "\n";
      return 0;
    }
    for (const Command& c : commands())
      if (args[0] == c.name) return c.run(Args(args.begin() + 1, args.end()), out, err);
    // A first word with two dashes, as in "--scene Demo", is a window option and goes on to
    // runWindow; anything else that matched no row is a usage error.
    if (args[0].rfind("--", 0) != 0) {
      err << "airborne: unknown command \"" << args[0] << "\"\n\n";
      printUsage(err);
      return 2;
    }
  }
  return runWindow(args, out, err);
}

}  // namespace

bool applyDataDir(const std::optional<std::string>& dir, std::string& error) {
  // Without the option the preference store stays where it already is.
  if (!dir) return true;
  std::error_code ec;
  // A folder that does not exist yet is accepted; only an existing path that is no folder is
  // refused. The error_code overloads report file system trouble as false instead of throwing.
  if (std::filesystem::exists(*dir, ec) && !std::filesystem::is_directory(*dir, ec)) {
    error = "--data-dir \"" + *dir + "\" is a file, not a folder";
    return false;
  }
  engine::Prefs::setDataDir(*dir);
  return true;
}

std::string missingLevel(engine::Engine& e, long long level) {
  std::vector<game::GameManager*> managers;
  e.scene().findAll(managers, true);
  // A scene without a GameManager has no levels to run out of, so any number passes.
  if (managers.empty()) return {};
  // The first manager found decides the count, which is made signed to compare with level. With 10
  // levels, 9 passes and 10 gives "has levels 0 to 9". Only the upper end is tested here.
  const long long count = static_cast<long long>(managers.front()->Level.size());
  if (level < count) return {};
  return "--level " + std::to_string(level) + ": the scene \"" + e.scene().name() + "\" has levels 0 to " +
         std::to_string(count - 1);
}

// No command ends on an uncaught exception: whatever escapes is reported as a failure.
int runMain(const Args& args, std::ostream& out, std::ostream& err) {
  try {
    return dispatch(args, out, err);
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so its handler has to stand before the general one to
    // be reached.
    err << "airborne: out of memory\n";
  } catch (const std::exception& e) {
    err << "airborne: " << e.what() << "\n";
  } catch (...) {
    err << "airborne: stopped by an unexpected error\n";
  }
  // Each handler above falls through to this failure code; 2 is kept for bad usage.
  return 1;
}

}  // namespace app

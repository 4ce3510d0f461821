// `airborne kit ...`: tools for kit aircraft files, one subcommand each.
#include <ostream>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/KitFlyCommand.h"
#include "app/KitTunnelCommand.h"
#include "engine/content/ContentFolder.h"
#include "engine/log/Log.h"
#include "kit/core/AssemblyReport.h"

namespace app {
namespace {

// Inspects one aircraft file and prints the findings as text or JSON. Each failure returns 2, a
// file that cannot be inspected as much as a wrong option.
int kitInspect(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine cl(args, {"content-dir"}, {"json"});
  if (!cl.ok() || cl.positional().size() != 1) {
    err << "airborne kit inspect: "
        << (!cl.ok() ? cl.error() : cl.positional().empty() ? "which aircraft file?" : "one aircraft file at a time")
        << "\n  usage: airborne kit inspect FILE [--json] [--content-dir DIR]\n";
    return 2;
  }
  // Prefab entries inside the file resolve in the content folder when there is one, else beside it.
  std::string folderError;
  // A folder that cannot be selected is an error only if the user named one; otherwise the
  // inspection goes on without it. When a folder is already current, the short circuit skips the
  // selection and --content-dir is not consulted.
  if (engine::ContentFolder::current().empty() &&
      !engine::ContentFolder::select(cl.value("content-dir").value_or(""), folderError) && cl.has("content-dir")) {
    err << "airborne kit inspect: " << folderError << "\n";
    return 2;
  }
  const bool echo = engine::Log::echo();
  engine::Log::setEcho(false);  // the assembly lines go into the report instead
  nlohmann::ordered_json report;
  std::string error;
  const bool ok = kit::AssemblyReport::inspectFile(cl.positional()[0], report, error);
  // Put back before ok is tested, so that the error return leaves the log as it was too.
  engine::Log::setEcho(echo);
  if (!ok) {
    err << "airborne kit inspect: " << error << "\n";
    return 2;
  }
  // The 2 is the indent of the JSON text, in spaces.
  if (cl.has("json")) out << report.dump(2) << "\n";
  else kit::AssemblyReport::printText(report, out);
  return 0;
}

// One row of the table below; run receives only the words after the subcommand's name.
struct KitSubcommand {
  const char* name;
  const char* usage;
  int (*run)(const Args&, std::ostream&, std::ostream&);
};

// The order here is the order in the help. kitUsage puts the indent and program name only before a
// row's first line, so longer usage texts carry their own line breaks and six-space indents.
const KitSubcommand kSubcommands[] = {
    {"inspect", "kit inspect FILE [--json] [--content-dir DIR]   what assembly finds in an aircraft file", &kitInspect},
    {"fly", "kit fly FILE --seconds S [--speed V] [--altitude H] [--wind X,Y,Z] [--input SCRIPT] [--controller TYPE]\n"
            "      [--engage T] [--target X,Y,Z] [--csv OUT] [--plot OUT]\n"
            "      a headless flight from a placement: one CSV row per physics step, a picture",
     &kitFlyCommand},
    {"tunnel", "kit tunnel FILE [--speed V] [--alpha FROM:TO:STEP] [--beta FROM:TO:STEP] [--controls NAME=VALUE,...]\n"
               "      [--csv OUT] [--plot OUT.svg] [--json]   the aircraft held in a uniform flow: coefficients,\n"
               "      stall, neutral point, trim, best glide",
     &kitTunnelCommand},
};

void kitUsage(std::ostream& os) {
  os << "usage:\n";
  for (const KitSubcommand& s : kSubcommands) os << "  airborne " << s.usage << "\n";
}

}  // namespace

int kitCommand(const Args& args, std::ostream& out, std::ostream& err) {
  // Asking for help is a success and prints to out; giving no subcommand is bad usage, so the same
  // text goes to err with code 2.
  if (args.empty() || args[0] == "--help" || args[0] == "help") {
    kitUsage(args.empty() ? err : out);
    return args.empty() ? 2 : 0;
  }
  // dispatch has already removed "kit" and this call removes the subcommand: "kit fly a.json
  // --seconds 5" reaches kitFlyCommand as "a.json --seconds 5". The name comparison is exact, so
  // "Fly" is unknown.
  for (const KitSubcommand& s : kSubcommands)
    if (args[0] == s.name) return s.run(Args(args.begin() + 1, args.end()), out, err);
  err << "airborne kit: unknown subcommand \"" << args[0] << "\"\n";
  kitUsage(err);
  return 2;
}

}  // namespace app

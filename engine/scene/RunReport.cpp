/*
 * Runs registered callbacks in order to fill a JSON report, logging one that throws a standard
 * exception and going on with the next.
 */
#include "engine/scene/RunReport.h"

#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {
// A function-local static exists from its first use, whatever order the registrars run in.
std::vector<std::pair<std::string, RunReport::Contributor>>& contributors() {
  static std::vector<std::pair<std::string, RunReport::Contributor>> c;
  return c;
}
}  // namespace

bool RunReport::addContributor(std::string name, Contributor fn) {
  contributors().emplace_back(std::move(name), std::move(fn));
  return true;
}

void RunReport::fill(Engine& engine, nlohmann::json& report) {
  for (auto& [name, fn] : contributors()) {
    try {
      fn(engine, report);
    } catch (const std::exception& e) {
      Log::error("report section " + name + " failed: " + e.what());
    }
  }
}

}  // namespace engine

#pragma once
// Fields that subsystems add to the headless run's JSON report.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Engine;

class RunReport {
 public:
  using Contributor = std::function<void(Engine&, nlohmann::json&)>;
  /// Called once per report, in the order added; use a static registrar in the subsystem's .cpp.
  static bool addContributor(std::string name, Contributor fn);
  static void fill(Engine& engine, nlohmann::json& report);
};

}  // namespace engine

#pragma once
// A small command-line reader: positional words, --name value options and --flag switches.
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app {

class CommandLine {
 public:
  /// `valued` options take the next word (or --name=value); `flags` take none.
  CommandLine(std::vector<std::string> args, std::set<std::string> valued, std::set<std::string> flags);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::vector<std::string>& positional() const { return positional_; }
  bool has(const std::string& name) const;
  std::optional<std::string> value(const std::string& name) const;
  /// A number option; sets the error for a value that is not a finite number in [lo, hi].
  std::optional<double> number(const std::string& name, double lo, double hi);
  std::optional<long long> integer(const std::string& name, long long lo, long long hi);

 private:
  std::vector<std::string> positional_;
  std::vector<std::pair<std::string, std::string>> values_;
  std::set<std::string> flagsSeen_;
  std::string error_;
};

}  // namespace app

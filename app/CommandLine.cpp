/*
 * Sorts the words once, in the constructor, into positional words, name and value pairs, and seen
 * flags, stopping at the first bad option with its message in error_. The queries then read those
 * stores. number() and integer() convert only when asked and can set error_ themselves, so ok()
 * has to be asked again after them.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace app {

CommandLine::CommandLine(std::vector<std::string> args, std::set<std::string> valued, std::set<std::string> flags) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "--" and single-dash words such as "-5" count as positional.
    if (a.rfind("--", 0) != 0 || a == "--") {
      positional_.push_back(a);
      continue;
    }
    std::string name = a.substr(2), val;
    bool inlineValue = false;
    // Only the first '=' splits: --input=a=b gives the name "input" and the value "a=b".
    if (auto eq = name.find('='); eq != std::string::npos) {
      val = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    if (valued.count(name)) {
      if (!inlineValue) {
        if (i + 1 >= args.size()) {
          error_ = "option --" + name + " needs a value";
          return;
        }
        // The next word is taken whatever it looks like, so a value may begin with a dash, as in
        // --level -1; advancing i keeps the loop from reading it again.
        val = args[++i];
      }
      // An empty value (an unset shell variable) must not quietly mean the default: for
      // --data-dir that is the player's own store.
      if (val.empty()) {
        error_ = "option --" + name + " needs a value";
        return;
      }
      values_.emplace_back(name, val);
    } else if (flags.count(name) && !inlineValue) {
      flagsSeen_.insert(name);
    } else {
      // A flag written with a value, such as --json=1 where "json" is a flag, also ends up here.
      error_ = "unknown option --" + name;
      return;
    }
  }
}

bool CommandLine::has(const std::string& name) const {
  if (flagsSeen_.count(name)) return true;
  for (auto& [n, v] : values_)
    if (n == name) return true;
  return false;
}

std::optional<std::string> CommandLine::value(const std::string& name) const {
  std::optional<std::string> out;
  for (auto& [n, v] : values_)
    if (n == name) out = v;  // the last one wins
  return out;
}

std::optional<double> CommandLine::number(const std::string& name, double lo, double hi) {
  auto v = value(name);
  if (!v) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  double d = std::strtod(v->c_str(), &end);
  // strtod stops at the first character it cannot use, so "12x" leaves end on the 'x'. It accepts
  // "inf" and "nan", which isfinite turns away, and reports overflow through errno, which is why
  // errno is cleared first.
  if (v->empty() || *end != '\0' || errno != 0 || !std::isfinite(d) || d < lo || d > hi) {
    // The first error is kept; a later bad option does not replace it.
    if (error_.empty())
      error_ = "option --" + name + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
               ", not \"" + *v + "\"";
    return std::nullopt;
  }
  return d;
}

std::optional<long long> CommandLine::integer(const std::string& name, long long lo, long long hi) {
  auto v = value(name);
  if (!v) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(v->c_str(), &end, 10);
  // Base 10 throughout: "010" is ten, and "1e3" is refused because reading stops at the 'e'.
  if (v->empty() || *end != '\0' || errno != 0 || n < lo || n > hi) {
    if (error_.empty())
      error_ = "option --" + name + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
               ", not \"" + *v + "\"";
    return std::nullopt;
  }
  return n;
}

}  // namespace app

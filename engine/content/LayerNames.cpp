/*
 * Keeps one process-wide table of 32 layer names in which an unnamed layer holds an empty string.
 * define refuses empty names and names held by another layer, so find has a single answer.
 */
#include "engine/content/LayerNames.h"

#include <array>

namespace engine {
namespace {
using Table = std::array<std::string, 32>;

Table builtIn() {
  Table t;
  t[0] = "Default";
  t[1] = "TransparentFX";
  t[2] = "Ignore Raycast";
  t[4] = "Water";
  t[5] = "UI";
  return t;
}

Table& table() {
  static Table t = builtIn();
  return t;
}
}  // namespace

int LayerNames::find(std::string_view name) {
  if (name.empty()) return -1;
  const Table& t = table();
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == name) return static_cast<int>(i);
  return -1;
}

std::string LayerNames::nameOf(int layer) {
  return layer >= 0 && layer < 32 ? table()[static_cast<std::size_t>(layer)] : std::string();
}

bool LayerNames::define(int layer, std::string name) {
  if (layer < 0 || layer >= 32 || name.empty()) return false;
  int other = find(name);
  // Giving a layer its own name again is allowed: define(4, "Water") passes, define(7, "Water")
  // fails.
  if (other >= 0 && other != layer) return false;
  table()[static_cast<std::size_t>(layer)] = std::move(name);
  return true;
}

void LayerNames::resetStatics() { table() = builtIn(); }

}  // namespace engine

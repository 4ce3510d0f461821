#include "engine/physics/LayerMask.h"

#include <array>

#include "engine/log/Log.h"

namespace engine {
namespace {

std::array<std::string, LayerMask::kLayerCount> defaults() {
  std::array<std::string, LayerMask::kLayerCount> n;
  n[LayerMask::kDefault] = "Default";
  n[LayerMask::kTransparentFX] = "TransparentFX";
  n[LayerMask::kIgnoreRaycast] = "Ignore Raycast";
  n[LayerMask::kWater] = "Water";
  n[LayerMask::kUI] = "UI";
  n[LayerMask::kAirField] = "AirField";
  n[LayerMask::kAirField1] = "AirField1";
  return n;
}

std::array<std::string, LayerMask::kLayerCount>& names() {
  static std::array<std::string, LayerMask::kLayerCount> n = defaults();
  return n;
}

}  // namespace

int LayerMask::nameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  const auto& n = names();
  for (int i = 0; i < kLayerCount; ++i)
    if (n[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

const std::string& LayerMask::layerToName(int layer) {
  static const std::string none;
  if (layer < 0 || layer >= kLayerCount) return none;
  return names()[static_cast<std::size_t>(layer)];
}

bool LayerMask::setLayerName(int layer, std::string name) {
  if (layer < 8 || layer >= kLayerCount) {
    Log::warning("LayerMask: layer " + std::to_string(layer) + " cannot be renamed (only 8..31)");
    return false;
  }
  names()[static_cast<std::size_t>(layer)] = std::move(name);
  return true;
}

int LayerMask::getMask(std::initializer_list<std::string_view> layerNames) {
  int mask = 0;
  for (std::string_view n : layerNames) mask |= bit(nameToLayer(n));
  return mask;
}

void LayerMask::reset() { names() = defaults(); }

}  // namespace engine

/*
 * Maps layer names to numbers and bit masks on top of the shared LayerNames table. The two game
 * layers are entered during static initialisation and again after each reset.
 */
#include "engine/physics/LayerMask.h"

#include "engine/content/LayerNames.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

void defineGameLayers() {
  LayerNames::define(LayerMask::kAirField, "AirField");
  LayerNames::define(LayerMask::kAirField1, "AirField1");
}

// Exists for its initialiser, which runs defineGameLayers; the value itself is not read.
[[maybe_unused]] const bool kGameLayers = (defineGameLayers(), true);

}  // namespace

int LayerMask::nameToLayer(std::string_view name) { return LayerNames::find(name); }

std::string LayerMask::layerToName(int layer) { return LayerNames::nameOf(layer); }

bool LayerMask::setLayerName(int layer, std::string name) {
  if (layer < 8 || layer >= kLayerCount || !LayerNames::define(layer, name)) {
    Log::warning("LayerMask: layer " + std::to_string(layer) + " cannot be named \"" + name +
                 "\" (only layers 8..31, and each name once)");
    return false;
  }
  return true;
}

int LayerMask::getMask(std::initializer_list<std::string_view> layerNames) {
  int mask = 0;
  // An unknown name gives layer -1, whose bit is 0. Layers 8 and 9 together give 256 | 512 = 768.
  for (std::string_view n : layerNames) mask |= bit(nameToLayer(n));
  return mask;
}

void LayerMask::reset() {
  LayerNames::resetStatics();
  defineGameLayers();
}

}  // namespace engine

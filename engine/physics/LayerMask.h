#pragma once
// The 32 node layers by name, and masks of layers for ray casts and contact filters. The names
// live in the one table that scene files use (engine/content's LayerNames); the game's own
// layers are added to it here.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  // Built-in layers.
  static constexpr int kDefault = 0;
  static constexpr int kTransparentFX = 1;
  static constexpr int kIgnoreRaycast = 2;
  static constexpr int kWater = 4;
  static constexpr int kUI = 5;
  // The game's own layers: runway zones that the plane's ground trigger tells apart.
  static constexpr int kAirField = 8;
  static constexpr int kAirField1 = 9;

  /// The layer of that name, or -1.
  static int nameToLayer(std::string_view name);
  /// The layer's name, or the empty text for an unnamed or out-of-range layer.
  static std::string layerToName(int layer);
  /// Names a layer (8..31); false (and a log line) for a built-in or out-of-range layer or a
  /// name that another layer has.
  static bool setLayerName(int layer, std::string name);
  /// The mask of the named layers; unknown names are left out.
  static int getMask(std::initializer_list<std::string_view> names);
  static constexpr int bit(int layer) { return (layer >= 0 && layer < kLayerCount) ? (1 << layer) : 0; }
  /// Back to the built-in and the game's names (this resets the scene files' table too).
  static void reset();
};

}  // namespace engine

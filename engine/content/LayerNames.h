#pragma once
// Names of node layers (0..31). A few are built in; content/build.json may name others.
#include <string>
#include <string_view>

namespace engine {

class LayerNames {
 public:
  /// -1 for a name that is not known.
  static int find(std::string_view name);
  /// Empty for a layer without a name.
  static std::string nameOf(int layer);
  /// False for a layer outside 0..31 or a name already used by another layer.
  static bool define(int layer, std::string name);
  /// Back to the built-in names.
  static void resetStatics();
};

}  // namespace engine

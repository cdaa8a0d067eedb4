#pragma once

#include <string_view>

namespace isle {

/// Scene layers by name. Mesh parts on "IgnoreShadow" receive no blob shadow.
class Layers {
 public:
  static constexpr int DEFAULT = 0;
  static constexpr int IGNORE_SHADOW = 1;
  static constexpr int UI = 2;
  static constexpr int WATER = 3;

  /// The index of a named layer, or -1 for a name that is not a layer.
  static int NameToLayer(std::string_view name);
  /// The name of a layer index, or "" when there is none.
  static std::string_view LayerToName(int layer);
};

}  // namespace isle

/*
 * Translates between layer names and indices through one table, searched in order.
 */
#include "platform/foundation/Layers.h"

#include <array>

namespace isle {

namespace {
// A name's position is its index, so the order must match the constants in Layers.h: "Water" at 3
// is WATER.
constexpr std::array<std::string_view, 4> NAMES = {"Default", "IgnoreShadow", "UI", "Water"};
}

int Layers::NameToLayer(std::string_view name) {
  for (std::size_t i = 0; i < NAMES.size(); ++i) {
    if (NAMES[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::string_view Layers::LayerToName(int layer) {
  if (layer < 0 || static_cast<std::size_t>(layer) >= NAMES.size()) return {};
  return NAMES[static_cast<std::size_t>(layer)];
}

}  // namespace isle

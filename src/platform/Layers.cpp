/*
 * Turns layer names into positions in one fixed table and back: "UI" gives 2 and 2 gives "UI", an
 * unknown name gives -1 and an index outside the table an empty view.
 */
#include "platform/Layers.h"

#include <array>

namespace isle {

namespace {
// The order is the numbering, so inserting a name before another renumbers it.
constexpr std::array<std::string_view, 4> kNames = {"Default", "IgnoreShadow", "UI", "Water"};
}

int Layers::NameToLayer(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::string_view Layers::LayerToName(int layer) {
  if (layer < 0 || static_cast<std::size_t>(layer) >= kNames.size()) return {};
  return kNames[static_cast<std::size_t>(layer)];
}

}  // namespace isle

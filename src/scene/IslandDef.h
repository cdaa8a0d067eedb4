#pragma once

#include <cstddef>
#include <vector>

#include "platform/foundation/Color.h"
#include "scene/ObjectDef.h"

namespace isle {

/// The island base, the water around it and the upgrade decorations that the shop sells. Island-local
/// coordinates have their origin on the water plane under the island's centre, y up; the base rests there.
struct IslandDef {
  float topRadius = 4.0f;          ///< radius of the top the stack stands on (scene units)
  float topHeight = 1.0f;          ///< y of the top above the water (scene units)
  float waterLevel = 0.0f;         ///< y of the water surface (scene units)
  float playAreaRadius = 2.2f;     ///< central disc kept clear of decorations: the stack stands there (scene units)
  std::vector<PartDef> baseParts;  ///< the base's look: grassy top, sandy rim, earth band, tapered underside
  /// Index in baseParts of the part that takes the base colour bought in the shop. The colour multiplies the
  /// part's own, so the stored default, white, shows the grass as authored.
  std::size_t tintedPart = 0;
  PartDef baseCollider;  ///< the base's one static collider, a box as wide as the top, whose top is topHeight
  PartDef water;         ///< the water plane, drawn only; its top face is waterLevel
  std::vector<DecorationDef> decorations;  ///< the upgrades in buying order, cheapest and smallest first

  /// The game's island. Built on first use and alive until the program ends.
  static const IslandDef& Get();
};

}  // namespace isle

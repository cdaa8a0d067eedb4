#pragma once

#include <cstdint>

#include "content/Area.h"
#include "content/Constants.h"

namespace isle {

class Random;

/// Builds random stages for the areas beyond the authored ones. Keeps no state.
class Levels {
 public:
  Levels() = delete;

  /// The version of what GenerateArea builds. The content records it (Areas/Generated.json) with a
  /// fingerprint of the areas it builds, and a test holds the two together: a stored area index must keep
  /// pointing at the same stage, so a change to the generated areas raises this and rewrites that file, on
  /// purpose, never by accident.
  static constexpr std::int32_t GENERATOR_VERSION = 5;

  /// A stage of minElements..maxElements-1 objects drawn from `random`, the game's shared generator.
  /// seed >= 1 reseeds `random` first; seed <= 0 continues its current sequence (the random area passes -1
  /// after reseeding it). With generateGift the last object is a GIFT; no other position ever is, and
  /// ELEPHANT, SHARK and MEDIEVAL_ROOFTOP never appear.
  /// The caller must pass minElements < maxElements, minElements >= 0, and minElements >= 1 with a gift.
  /// The draws are, in order: the length, then for each position one index over all 22 kinds, repeated
  /// while it lands on a kind a stage may not hold. Changing that order changes every random area.
  static Stage GenerateRandomLevel(Random& random, std::int32_t seed, std::int32_t minElements,
                                   std::int32_t maxElements, bool generateGift);

  /// Area `areaIndex` of the endless part (25 and on), the same for an index on every run: `random` is
  /// reseeded with the index and left where the area's draws end. It goes on where the designed areas end:
  /// stages of 7 to 10 objects, 6 to 8 in a breather every fourth area, the last ending with the gift, built
  /// from the moves the designed areas teach (a base, a pair of equal pieces under a beam, at most one pair
  /// of chess pieces an area, a cow under a plank, small boxes on a shelf, a piece with no usable top only
  /// at a stage's end, nothing wide on a car's roof), so nothing lands on a rock and nothing tall on a narrow
  /// top; and the environments follow a cycle that keeps the designed areas' rules (neighbours differ, rain
  /// mostly at night, never in a random area).
  static Area GenerateArea(Random& random, std::int32_t areaIndex);
};

}  // namespace isle

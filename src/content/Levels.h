#pragma once

#include <cstdint>

#include "content/Constants.h"

namespace isle {

class Random;

/// Builds random stages for the areas beyond the authored ones. Keeps no state.
class Levels {
 public:
  Levels() = delete;

  /// A stage of minElements..maxElements-1 objects drawn from `random`, the game's shared generator.
  /// seed >= 1 reseeds `random` first; seed <= 0 continues its current sequence (the random area passes -1
  /// after reseeding it). With generateGift the last object is a GIFT; no other position ever is, and
  /// ELEPHANT, SHARK and MEDIEVAL_ROOFTOP never appear.
  /// The caller must pass minElements < maxElements, minElements >= 0, and minElements >= 1 with a gift.
  /// The draws are, in order: the length, then for each position one index over all 22 kinds, repeated
  /// while it lands on a kind a stage may not hold. Changing that order changes every random area.
  static Stage GenerateRandomLevel(Random& random, std::int32_t seed, std::int32_t minElements,
                                   std::int32_t maxElements, bool generateGift);
};

}  // namespace isle

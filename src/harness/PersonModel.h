#pragma once

#include <cstdint>
#include <vector>

#include "harness/DropPlanner.h"

namespace isle {

class Random;

/// How a person plays a drop, with nothing but their eyes to go on: no trial drops, no look-ahead. A spot
/// is chosen from what the stack shows (its uncovered tops, their middles, a pair waiting for a beam), the
/// middle of a top is judged with an error, and the tap comes with the player's own timing error, habit and
/// now and then a lapse of attention.
class PersonModel {
 public:
  /// One player's hand and eye, drawn once per player from human ranges.
  struct Habits {
    float timingError = 0.045f;  ///< s, standard deviation of a tap's timing
    float timingBias = 0.0f;     ///< s, a habit of tapping early (< 0) or late
    float reaction = 0.3f;       ///< s from seeing the object to the first possible tap
    float judgeError = 0.06f;    ///< units, standard deviation of where the player thinks a middle is
    float lapseChance = 0.008f;  ///< the share of taps made with attention elsewhere
  };

  /// Draws a player: `skill` 0 is a beginner, 1 an expert; players of one skill still differ.
  static Habits DrawPlayer(Random& random, float skill);

  /// Where the player aims the offered object (kind and half width along x), on the tops as they stand:
  /// a beam across two tops of about one height, the second of a pair beside the first, a box beside a
  /// piece with no top to use, and otherwise the middle of the highest flat top.
  static DropPlanner::Candidate Choose(const std::vector<DropPlanner::Top>& tops, std::int32_t offered,
                                       float offeredHalfWidth);

  /// The error of one tap, in seconds: the player's habit, the scatter of every tap, and a lapse now and then.
  static float TapError(const Habits& habits, Random& random);

  /// A top a player would set something on: flat, not a head, a cone, a lamp or a ridge.
  static bool HasFlatTop(std::int32_t kind);
};

}  // namespace isle

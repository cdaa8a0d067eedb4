#include "content/Levels.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/Random.h"

namespace isle {

namespace {
using ObjectType = Constants::ObjectType;

bool CanBeDrawn(ObjectType type) {
  // The gift is placed by the gift rule only.
  return Constants::HasTemplate(type) && type != ObjectType::GIFT;
}
}  // namespace

Stage Levels::GenerateRandomLevel(Random& random, std::int32_t seed, std::int32_t minElements, std::int32_t maxElements,
                                  bool generateGift) {
  assert(minElements < maxElements && "GenerateRandomLevel: minElements must be below maxElements");
  assert(minElements >= 0 && "GenerateRandomLevel: minElements must not be negative");
  assert((!generateGift || minElements >= 1) && "GenerateRandomLevel: a stage with a gift needs an object");

  if (seed >= 1) random.Seed(seed);

  const std::int32_t length = random.Range(minElements, maxElements);
  // Without assertions a broken contract still yields a usable (possibly empty) stage.
  Stage stage(static_cast<std::size_t>(length > 0 ? length : 0));
  for (ObjectType& slot : stage) {
    // Accepted with probability 18/22 per draw; the loop has no cap, and none is needed.
    do {
      slot = static_cast<ObjectType>(random.Range(0, Constants::N_OBJECT_TYPES));
    } while (!CanBeDrawn(slot));
  }
  // Overwrites the drawn last object rather than appending, so the length stays as drawn.
  if (generateGift && !stage.empty()) stage.back() = ObjectType::GIFT;
  return stage;
}

namespace {

// What the top of the stack offers the next object, as the designed areas read it.
enum class Top {
  WIDE,    // the island, or a shelf two or more long: a plank, a bench, a lintel, a bridge, a car's roof
  NARROW,  // a flat top about one wide: a crate, a barrel, a hamburger
  NONE,    // nothing can stand on it: a rock, a cone, a head, a lamp, a roof's ridge
};

struct Move {
  std::array<ObjectType, 3> kinds;
  int length;
  Top needs;  // the least top the move's first object must land on
  Top leaves;
  // The share of players of middle skill who lose each object of the move when it comes high on a stack
  // (see HeightShare), as the difficulty report measured it on generated stages: on a wide top, and for the
  // first object of a move that may also start on a narrow one, there (a plank on a plank hardly moves, a
  // plank on a barrel rocks).
  std::array<float, 3> loss;
  float firstLossOnNarrow = 0.0f;
};

using T = ObjectType;
// The moves of the designed areas. A move that leaves no usable top only ends a stage.
constexpr Move MOVES[] = {
    {{T::MEDIEVAL_BRIDGE}, 1, Top::WIDE, Top::WIDE, {0.121f}},
    {{T::CAR}, 1, Top::WIDE, Top::WIDE, {0.113f}},
    {{T::CAR_BLACK}, 1, Top::WIDE, Top::WIDE, {0.092f}},
    {{T::BENCH}, 1, Top::WIDE, Top::WIDE, {0.068f}},
    {{T::WOOD}, 1, Top::NARROW, Top::WIDE, {0.023f}, 0.062f},
    {{T::GREEK_ROOF_SUPPORT}, 1, Top::NARROW, Top::WIDE, {0.048f}, 0.070f},
    {{T::GREEK_COLUMN, T::GREEK_COLUMN, T::GREEK_ROOF_SUPPORT}, 3, Top::WIDE, Top::WIDE, {0.119f, 0.117f, 0.060f}},
    {{T::CHESS_PIECE_WHITE, T::CHESS_PIECE_BLACK, T::WOOD}, 3, Top::WIDE, Top::WIDE, {0.050f, 0.121f, 0.095f}},
    {{T::CHESS_PIECE_BLACK, T::CHESS_PIECE_WHITE, T::BENCH}, 3, Top::WIDE, Top::WIDE, {0.052f, 0.116f, 0.189f}},
    {{T::STATUE_APHRODITE, T::STATUE_APHRODITE, T::GREEK_ROOF_SUPPORT},
     3,
     Top::WIDE,
     Top::WIDE,
     {0.057f, 0.284f, 0.109f}},
    {{T::BARREL, T::BARREL, T::GREEK_ROOF_SUPPORT}, 3, Top::WIDE, Top::WIDE, {0.063f, 0.096f, 0.079f}},
    {{T::CRATE, T::CRATE, T::GREEK_ROOF_SUPPORT}, 3, Top::WIDE, Top::WIDE, {0.049f, 0.060f, 0.073f}},
    {{T::COW, T::WOOD}, 2, Top::WIDE, Top::WIDE, {0.111f, 0.024f}},
    {{T::CRATE}, 1, Top::NARROW, Top::NARROW, {0.036f}, 0.063f},
    {{T::BARREL}, 1, Top::NARROW, Top::NARROW, {0.087f}, 0.074f},
    {{T::HAMBURGER}, 1, Top::NARROW, Top::NARROW, {0.049f}, 0.065f},
    {{T::ROCK}, 1, Top::NARROW, Top::NONE, {0.049f}, 0.128f},
    {{T::ICE_CREAM}, 1, Top::WIDE, Top::NONE, {0.124f}},
    {{T::LAMPPOST}, 1, Top::WIDE, Top::NONE, {0.075f}},
    {{T::STATUE_APHRODITE}, 1, Top::WIDE, Top::NONE, {0.087f}},
    {{T::CHESS_PIECE_WHITE}, 1, Top::WIDE, Top::NONE, {0.065f}},
    {{T::GREEK_ROOF}, 1, Top::WIDE, Top::NONE, {0.064f}},
};
constexpr float GIFT_LOSS = 0.058f;

constexpr float SingleLossOnNarrow(ObjectType kind) {
  for (const Move& move : MOVES) {
    if (move.length == 1 && move.kinds[0] == kind) return move.firstLossOnNarrow;
  }
  return 0.0f;
}

// How much of its loss rate an object at this place in its stage carries: near the island nothing is lost,
// and the higher the stack, the more a drop can knock over, up to the full rate from the eighth object on.
float HeightShare(std::size_t position) { return std::clamp((static_cast<float>(position) - 1.0f) / 7.0f, 0.0f, 1.0f); }

bool Fits(Top needs, Top top) { return top == Top::WIDE || (top == Top::NARROW && needs == Top::NARROW); }

// Stages of the length area 24 has: 9 and 10.
constexpr std::int32_t MIN_LENGTH = 9;
constexpr std::int32_t MAX_LENGTH = 11;  // exclusive

struct Drawn {
  Stage stage;
  float cleared = 1.0f;  // the share of players expected to clear it at the first try
};

Drawn DrawStage(Random& random, bool gift) {
  const std::int32_t length = random.Range(MIN_LENGTH, MAX_LENGTH);
  // The gift needs the stage's last slot and a flat top under it.
  const std::int32_t room = gift ? length - 1 : length;
  Drawn drawn;
  Stage& stage = drawn.stage;
  const auto offer = [&drawn](ObjectType kind, float loss) {
    drawn.cleared *= 1.0f - loss * HeightShare(drawn.stage.size());
    drawn.stage.push_back(kind);
  };
  Top top = Top::WIDE;
  while (static_cast<std::int32_t>(stage.size()) < room) {
    const std::int32_t left = room - static_cast<std::int32_t>(stage.size());
    std::array<const Move*, std::size(MOVES)> fitting{};
    std::size_t nFitting = 0;
    for (const Move& move : MOVES) {
      if (move.length > left || !Fits(move.needs, top)) continue;
      // A top nothing stands on ends the stage: it must be the stage's last object, and not under the gift.
      if (move.leaves == Top::NONE && (gift || move.length != left)) continue;
      fitting[nFitting++] = &move;
    }
    if (nFitting == 0) {
      offer(T::CRATE, SingleLossOnNarrow(T::CRATE));  // always fits a flat top and leaves one
      top = Top::NARROW;
      continue;
    }
    const Move& move = *fitting[static_cast<std::size_t>(random.Range(0, static_cast<std::int32_t>(nFitting)))];
    for (std::size_t i = 0; i < static_cast<std::size_t>(move.length); ++i) {
      offer(move.kinds[i], i == 0 && top == Top::NARROW ? move.firstLossOnNarrow : move.loss[i]);
    }
    top = move.leaves;
  }
  if (gift) offer(T::GIFT, GIFT_LOSS);
  return drawn;
}

// A generated stage asks what area 24's stages ask: about four players in five clear one at the first try,
// so about half clear a whole area. Of a handful of drawn stages, the one nearest that is kept: the moves
// alone make stages anywhere from trivial to cruel.
constexpr float STAGE_CLEARED_GOAL = 0.80f;
constexpr int STAGE_DRAWS = 16;

Stage FairStage(Random& random, bool gift) {
  Drawn best;
  float bestDistance = 2.0f;
  for (int draw = 0; draw < STAGE_DRAWS; ++draw) {
    Drawn drawn = DrawStage(random, gift);
    const float distance = std::abs(drawn.cleared - STAGE_CLEARED_GOAL);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = std::move(drawn);
    }
  }
  return std::move(best.stage);
}

// A cycle that keeps the designed areas' rules: neighbours differ, day comes after random and carries its
// light on, nothing bright follows the toxic gas. Area 24 is a night area, so the cycle starts at random.
constexpr const char* ENVIRONMENTS[] = {"random", "day", "night", "toxic", "random", "night"};

}  // namespace

Area Levels::GenerateArea(Random& random, std::int32_t areaIndex) {
  random.Seed(areaIndex);
  Area area;
  constexpr std::int32_t FIRST_GENERATED = 25;  // the first area without a file
  const std::int32_t n = static_cast<std::int32_t>(std::size(ENVIRONMENTS));
  const std::int32_t step = ((areaIndex - FIRST_GENERATED) % n + n) % n;
  const std::string environment = ENVIRONMENTS[step];
  area.environmentColor = environment;
  // Rain mostly at night, now and then by day, never in a random area: its theme clears it.
  const float rain = random.Value();
  area.environmentRaining = (environment == "night" && rain >= 0.5f) || (environment == "day" && rain >= 0.8f);
  for (std::int32_t s = 0; s < Constants::STAGES_PER_AREA; ++s) {
    area.stages.push_back(FairStage(random, s + 1 == Constants::STAGES_PER_AREA));
  }
  return area;
}

}  // namespace isle

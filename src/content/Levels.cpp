#include "content/Levels.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <string>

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
};

using T = ObjectType;
// The moves of the designed areas. A move that leaves no usable top only ends a stage.
constexpr Move MOVES[] = {
    {{T::MEDIEVAL_BRIDGE}, 1, Top::WIDE, Top::WIDE},
    {{T::CAR}, 1, Top::WIDE, Top::WIDE},
    {{T::CAR_BLACK}, 1, Top::WIDE, Top::WIDE},
    {{T::BENCH}, 1, Top::WIDE, Top::WIDE},
    {{T::WOOD}, 1, Top::NARROW, Top::WIDE},
    {{T::GREEK_ROOF_SUPPORT}, 1, Top::NARROW, Top::WIDE},
    {{T::GREEK_COLUMN, T::GREEK_COLUMN, T::GREEK_ROOF_SUPPORT}, 3, Top::WIDE, Top::WIDE},
    {{T::CHESS_PIECE_WHITE, T::CHESS_PIECE_BLACK, T::WOOD}, 3, Top::WIDE, Top::WIDE},
    {{T::CHESS_PIECE_BLACK, T::CHESS_PIECE_WHITE, T::BENCH}, 3, Top::WIDE, Top::WIDE},
    {{T::STATUE_APHRODITE, T::STATUE_APHRODITE, T::GREEK_ROOF_SUPPORT}, 3, Top::WIDE, Top::WIDE},
    {{T::BARREL, T::BARREL, T::GREEK_ROOF_SUPPORT}, 3, Top::WIDE, Top::WIDE},
    {{T::CRATE, T::CRATE, T::GREEK_ROOF_SUPPORT}, 3, Top::WIDE, Top::WIDE},
    {{T::COW, T::WOOD}, 2, Top::WIDE, Top::WIDE},
    {{T::CRATE}, 1, Top::NARROW, Top::NARROW},
    {{T::BARREL}, 1, Top::NARROW, Top::NARROW},
    {{T::HAMBURGER}, 1, Top::NARROW, Top::NARROW},
    {{T::ROCK}, 1, Top::NARROW, Top::NONE},
    {{T::ICE_CREAM}, 1, Top::WIDE, Top::NONE},
    {{T::LAMPPOST}, 1, Top::WIDE, Top::NONE},
    {{T::STATUE_APHRODITE}, 1, Top::WIDE, Top::NONE},
    {{T::CHESS_PIECE_WHITE}, 1, Top::WIDE, Top::NONE},
    {{T::GREEK_ROOF}, 1, Top::WIDE, Top::NONE},
};

bool Fits(Top needs, Top top) { return top == Top::WIDE || (top == Top::NARROW && needs == Top::NARROW); }

// Stages of the length area 24 has (9 and 10), a little longer now and then.
constexpr std::int32_t MIN_LENGTH = 9;
constexpr std::int32_t MAX_LENGTH = 12;  // exclusive

Stage FairStage(Random& random, bool gift) {
  const std::int32_t length = random.Range(MIN_LENGTH, MAX_LENGTH);
  // The gift needs the stage's last slot and a flat top under it.
  const std::int32_t room = gift ? length - 1 : length;
  Stage stage;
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
      stage.push_back(T::CRATE);  // always fits a flat top and leaves one
      top = Top::NARROW;
      continue;
    }
    const Move& move = *fitting[static_cast<std::size_t>(random.Range(0, static_cast<std::int32_t>(nFitting)))];
    for (int i = 0; i < move.length; ++i) stage.push_back(move.kinds[static_cast<std::size_t>(i)]);
    top = move.leaves;
  }
  if (gift) stage.push_back(T::GIFT);
  return stage;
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

#include "content/Levels.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/foundation/Random.h"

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
  // As the difficulty report's person model lost them on generated stages (areas 25-100, fitted to where each
  // play's first loss came): the share who lose each object of the move when it comes high on a stack (see
  // HeightShare) on a wide top, over the steadiest floor; the same for the move's first object on a narrow
  // top, where one may start there (a plank on a plank hardly moves, a plank on a barrel rocks); how much the
  // move raises the losses of everything stacked above it; and how much more, as the stage's first move, the
  // floor everything stands on. A person loses a temple's columns high on a stack, a barrel pair and a bridge
  // far more often than a player who tries every spot first.
  std::array<float, 3> loss;
  float firstLossOnNarrow;
  float steadiness;
  float foundation;
};

using T = ObjectType;
// The moves of the designed areas. A move that leaves no usable top only ends a stage.
// One move a row: its kinds and length, the top it needs and leaves, its objects' loss rates on a wide top,
// its first object's on a narrow one, its steadiness and its foundation.
// clang-format off
constexpr Move MOVES[] = {
    {{T::MEDIEVAL_BRIDGE},                                          1, Top::WIDE,   Top::WIDE,   {0.117f},                 0.000f, 0.97f, 2.04f},
    {{T::CAR},                                                      1, Top::WIDE,   Top::WIDE,   {0.070f},                 0.000f, 1.07f, 3.51f},
    {{T::CAR_BLACK},                                                1, Top::WIDE,   Top::WIDE,   {0.071f},                 0.000f, 1.16f, 1.62f},
    {{T::BENCH},                                                    1, Top::WIDE,   Top::WIDE,   {0.055f},                 0.000f, 1.07f, 2.21f},
    {{T::WOOD},                                                     1, Top::NARROW, Top::WIDE,   {0.008f},                 0.014f, 1.16f, 1.60f},
    {{T::GREEK_ROOF_SUPPORT},                                       1, Top::NARROW, Top::WIDE,   {0.028f},                 0.041f, 0.95f, 2.12f},
    {{T::GREEK_COLUMN, T::GREEK_COLUMN, T::GREEK_ROOF_SUPPORT},     3, Top::WIDE,   Top::WIDE,   {0.105f, 0.122f, 0.105f}, 0.000f, 1.03f, 1.68f},
    {{T::CHESS_PIECE_WHITE, T::CHESS_PIECE_BLACK, T::WOOD},         3, Top::WIDE,   Top::NARROW, {0.016f, 0.043f, 0.030f}, 0.000f, 2.13f, 1.31f},
    {{T::CHESS_PIECE_BLACK, T::CHESS_PIECE_WHITE, T::BENCH},        3, Top::WIDE,   Top::NARROW, {0.033f, 0.065f, 0.132f}, 0.000f, 4.22f, 1.41f},
    {{T::STATUE_APHRODITE, T::STATUE_APHRODITE, T::GREEK_ROOF_SUPPORT}, 3, Top::WIDE,   Top::NARROW, {0.019f, 0.081f, 0.035f}, 0.000f, 2.80f, 0.95f},
    {{T::BARREL, T::BARREL, T::GREEK_ROOF_SUPPORT},                 3, Top::WIDE,   Top::WIDE,   {0.075f, 0.101f, 0.105f}, 0.000f, 1.63f, 3.05f},
    {{T::CRATE, T::CRATE, T::GREEK_ROOF_SUPPORT},                   3, Top::WIDE,   Top::WIDE,   {0.036f, 0.035f, 0.056f}, 0.000f, 1.12f, 2.82f},
    {{T::COW, T::WOOD},                                             2, Top::WIDE,   Top::WIDE,   {0.073f, 0.019f},         0.000f, 1.58f, 1.99f},
    {{T::CRATE},                                                    1, Top::NARROW, Top::NARROW, {0.027f},                 0.031f, 1.19f, 2.39f},
    {{T::BARREL},                                                   1, Top::NARROW, Top::NARROW, {0.043f},                 0.042f, 1.74f, 2.07f},
    {{T::HAMBURGER},                                                1, Top::NARROW, Top::NARROW, {0.019f},                 0.023f, 1.60f, 2.63f},
    {{T::ROCK},                                                     1, Top::NARROW, Top::NONE,   {0.021f},                 0.048f, 1.00f, 1.00f},
    {{T::ICE_CREAM},                                                1, Top::WIDE,   Top::NONE,   {0.020f},                 0.000f, 1.00f, 1.00f},
    {{T::LAMPPOST},                                                 1, Top::WIDE,   Top::NONE,   {0.034f},                 0.000f, 1.00f, 1.00f},
    {{T::STATUE_APHRODITE},                                         1, Top::WIDE,   Top::NONE,   {0.046f},                 0.000f, 1.00f, 1.00f},
    {{T::CHESS_PIECE_WHITE},                                        1, Top::WIDE,   Top::NONE,   {0.013f},                 0.000f, 1.00f, 1.00f},
    {{T::GREEK_ROOF},                                               1, Top::WIDE,   Top::NONE,   {0.024f},                 0.000f, 1.00f, 1.00f},
};
// clang-format on
constexpr float GIFT_LOSS = 0.019f;

// How much of its loss rate an object at this place in its stage carries: near the island nothing is lost,
// and the higher the stack, the more a drop can knock over, up to the full rate from the eighth object on.
float HeightShare(std::size_t position) { return std::clamp((static_cast<float>(position) - 1.0f) / 7.0f, 0.0f, 1.0f); }

bool FitsOnACar(ObjectType kind) {
  return kind != T::BENCH && kind != T::MEDIEVAL_BRIDGE && kind != T::CAR && kind != T::CAR_BLACK;
}

bool Fits(Top needs, Top top) { return top == Top::WIDE || (top == Top::NARROW && needs == Top::NARROW); }

struct Rules {
  std::int32_t minLength = 9;
  std::int32_t maxLength = 11;  // exclusive
  bool gift = false;
  bool chessPairAllowed = true;  // at most one pair of chess pieces under a beam in an area
  float goal = 0.8f;             // the share of players the stage is drawn for to clear it at the first try
};

// Two statues or two chess pieces carry their beam on round heads: steady enough low on the island, a
// player's loss high on a stack, and a beam on heads takes only a plank or a small box, not a cow or a car.
bool StandsOnHeads(const Move& move) {
  return move.length > 1 && (move.kinds[0] == T::CHESS_PIECE_WHITE || move.kinds[0] == T::CHESS_PIECE_BLACK ||
                             move.kinds[0] == T::STATUE_APHRODITE);
}

bool IsChessPair(const Move& move) {
  return move.length > 1 && (move.kinds[0] == T::CHESS_PIECE_WHITE || move.kinds[0] == T::CHESS_PIECE_BLACK);
}

// A stage that could end on a piece with no usable top does so this often: those kinds (a roof, a lamp, an
// ice cream, a statue) are a stage's crown, and left to the uniform draw they came once in four hundred.
constexpr float CROWN_CHANCE = 0.6f;

struct Drawn {
  Stage stage;
  float cleared = 1.0f;  // the share of players expected to clear it at the first try
  bool chessPair = false;
};

Drawn DrawStage(Random& random, const Rules& rules) {
  const std::int32_t length = random.Range(rules.minLength, rules.maxLength);
  // The gift needs the stage's last slot and a flat top under it.
  const std::int32_t room = rules.gift ? length - 1 : length;
  Drawn drawn;
  Stage& stage = drawn.stage;
  float above = 1.0f;  // how much what is already stacked raises the losses of what comes on it
  const auto offer = [&drawn, &above](ObjectType kind, float loss) {
    drawn.cleared *= std::pow(1.0f - loss, HeightShare(drawn.stage.size()) * above);
    drawn.stage.push_back(kind);
  };
  Top top = Top::WIDE;
  while (static_cast<std::int32_t>(stage.size()) < room) {
    const std::int32_t left = room - static_cast<std::int32_t>(stage.size());
    // A car's roof is shorter than a bench's or a bridge's legs are apart, and than another car's wheels:
    // a leg past it leaves them resting tilted, so on a car only a plank or a narrow piece goes next.
    const bool onCar = !stage.empty() && (stage.back() == T::CAR || stage.back() == T::CAR_BLACK);
    std::array<const Move*, std::size(MOVES)> fitting{};
    std::size_t nFitting = 0;
    std::array<const Move*, std::size(MOVES)> crowns{};
    std::size_t nCrowns = 0;
    for (const Move& move : MOVES) {
      if (move.length > left || !Fits(move.needs, top)) continue;
      if (onCar && !FitsOnACar(move.kinds[0])) continue;
      if (IsChessPair(move) && (!rules.chessPairAllowed || drawn.chessPair)) continue;
      if (StandsOnHeads(move) && !stage.empty()) continue;
      // A top nothing stands on ends the stage: it must be the stage's last object, and not under the gift.
      if (move.leaves == Top::NONE) {
        if (rules.gift || move.length != left) continue;
        crowns[nCrowns++] = &move;
      }
      fitting[nFitting++] = &move;
    }
    // A wide or narrow top always takes a plank or a box, and a top nothing stands on ends the stage.
    assert(nFitting > 0 && "DrawStage: no move fits the top of the stack");
    if (nFitting == 0) break;
    const bool firstMove = stage.empty();
    const bool crown = nCrowns > 0 && random.Value() < CROWN_CHANCE;
    const Move& move = crown ? *crowns[static_cast<std::size_t>(random.Range(0, static_cast<std::int32_t>(nCrowns)))]
                             : *fitting[static_cast<std::size_t>(random.Range(0, static_cast<std::int32_t>(nFitting)))];
    drawn.chessPair = drawn.chessPair || IsChessPair(move);
    for (std::size_t i = 0; i < static_cast<std::size_t>(move.length); ++i) {
      offer(move.kinds[i], i == 0 && top == Top::NARROW ? move.firstLossOnNarrow : move.loss[i]);
    }
    above *= move.steadiness * (firstMove ? move.foundation : 1.0f);
    top = move.leaves;
  }
  if (rules.gift) offer(T::GIFT, GIFT_LOSS);
  return drawn;
}

// The moves alone make stages anywhere from trivial to cruel, so several are drawn for each stage; of those
// close enough to the stage's goal the one that brings the most kinds the area has not shown yet is kept
// (the cheapest stages are towers of boxes), then the one with the most different kinds, else the nearest.
constexpr float CLOSE_ENOUGH = 0.02f;
constexpr int STAGE_DRAWS = 48;

std::size_t DistinctKinds(const Stage& stage) {
  std::array<bool, Constants::N_OBJECT_TYPES> seen{};
  std::size_t n = 0;
  for (const ObjectType kind : stage) {
    bool& s = seen[static_cast<std::size_t>(kind)];
    n += s ? 0 : 1;
    s = true;
  }
  return n;
}

std::size_t NewKinds(const Stage& stage, const std::array<bool, Constants::N_OBJECT_TYPES>& shown) {
  std::array<bool, Constants::N_OBJECT_TYPES> seen = shown;
  std::size_t n = 0;
  for (const ObjectType kind : stage) {
    bool& s = seen[static_cast<std::size_t>(kind)];
    n += s ? 0 : 1;
    s = true;
  }
  return n;
}

Drawn FairStage(Random& random, const Rules& rules, const std::array<bool, Constants::N_OBJECT_TYPES>& shown) {
  Drawn best;
  float bestDistance = 2.0f;
  std::pair<std::size_t, std::size_t> bestVariety{0, 0};
  for (int draw = 0; draw < STAGE_DRAWS; ++draw) {
    Drawn drawn = DrawStage(random, rules);
    const float distance = std::abs(drawn.cleared - rules.goal);
    const std::pair<std::size_t, std::size_t> variety{NewKinds(drawn.stage, shown), DistinctKinds(drawn.stage)};
    const bool bothClose = distance <= CLOSE_ENOUGH && bestDistance <= CLOSE_ENOUGH;
    if (bothClose ? variety > bestVariety : distance < bestDistance) {
      bestDistance = distance;
      bestVariety = variety;
      best = std::move(drawn);
    }
  }
  return best;
}

// Stage lengths: 7 to 10 objects, and 6 to 8 in a breather, which comes every fourth area.
constexpr std::int32_t MIN_LENGTH = 7;
constexpr std::int32_t MAX_LENGTH = 11;  // exclusive
constexpr std::int32_t BREATHER_MIN_LENGTH = 6;
constexpr std::int32_t BREATHER_MAX_LENGTH = 9;  // exclusive
constexpr std::int32_t BREATHER_EVERY = 4;
// The share of players a generated stage is drawn for to clear at the first try, as the moves' loss rates
// predict it for a person. A player who clears one stage is likelier to clear the next, so an area is cleared
// by more than the product of its stages: these bring about half the players through an area, and a few more
// through a breather.
constexpr float STAGE_GOAL = 0.715f;
constexpr float BREATHER_STAGE_GOAL = 0.77f;

// A cycle that keeps the designed areas' rules: neighbours differ, nothing bright follows the toxic gas. A
// day area restores the day light whatever came before. Area 24 is a night area, so the cycle starts at
// random.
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
  // Every few areas a breather: shorter stages, asked of more players.
  const bool breather = (areaIndex - FIRST_GENERATED) % BREATHER_EVERY == BREATHER_EVERY - 1;
  std::array<bool, Constants::N_OBJECT_TYPES> shown{};
  bool chessPairAllowed = true;
  for (std::int32_t s = 0; s < Constants::STAGES_PER_AREA; ++s) {
    Rules rules;
    rules.gift = s + 1 == Constants::STAGES_PER_AREA;
    rules.chessPairAllowed = chessPairAllowed;
    rules.minLength = breather ? BREATHER_MIN_LENGTH : MIN_LENGTH;
    rules.maxLength = breather ? BREATHER_MAX_LENGTH : MAX_LENGTH;
    rules.goal = breather ? BREATHER_STAGE_GOAL : STAGE_GOAL;
    Drawn drawn = FairStage(random, rules, shown);
    chessPairAllowed = chessPairAllowed && !drawn.chessPair;
    for (const ObjectType kind : drawn.stage) shown[static_cast<std::size_t>(kind)] = true;
    area.stages.push_back(std::move(drawn.stage));
  }
  return area;
}

}  // namespace isle

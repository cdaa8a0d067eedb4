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
  // As the difficulty report's person model lost them on generated stages, fitted to where each play's first loss
  // came. An object's loss is its rate here, times the height it comes at (HEIGHT, and its kind's Climb for each
  // place above the fifth), times what it is dropped onto (the island, or the top the move below leaves; a beam
  // lies on its pair and a plank on its cow, and their rates hold that), times the sway of every object already
  // stacked: a barrel or a crate on a narrow top makes everything above it a worse gamble. lossOnNarrow is the first
  // object's rate on a narrow top, where it may start there.
  std::array<float, 3> loss;
  float lossOnNarrow;
  std::array<float, 3> sway;
  float support;  // how much a drop onto the top the move leaves loses, against the average top
};

using T = ObjectType;
// The moves of the designed areas. A move that leaves no usable top only ends a stage.
// One move a row: its kinds and length, the top it needs and leaves, its objects' rates, its first object's on a
// narrow top, its objects' sway and its top's support.
// clang-format off
constexpr Move MOVES[] = {
    {{T::MEDIEVAL_BRIDGE},                                            1, Top::WIDE,   Top::WIDE,   {0.0261f},                 0.0000f, {1.094f},               0.933f},
    {{T::CAR},                                                        1, Top::WIDE,   Top::WIDE,   {0.0223f},                 0.0000f, {1.053f},               1.209f},
    {{T::CAR_BLACK},                                                  1, Top::WIDE,   Top::WIDE,   {0.0196f},                 0.0000f, {1.077f},               1.187f},
    {{T::BENCH},                                                      1, Top::WIDE,   Top::WIDE,   {0.0065f},                 0.0000f, {1.051f},               1.547f},
    {{T::WOOD},                                                       1, Top::NARROW, Top::WIDE,   {0.0013f},                 0.0021f, {1.024f},               1.364f},
    {{T::GREEK_ROOF_SUPPORT},                                         1, Top::NARROW, Top::WIDE,   {0.0066f},                 0.0065f, {1.060f},               1.088f},
    {{T::GREEK_COLUMN, T::GREEK_COLUMN, T::GREEK_ROOF_SUPPORT},       3, Top::WIDE,   Top::WIDE,   {0.0075f, 0.0595f, 0.0141f}, 0.0000f, {1.154f, 0.731f, 1.396f}, 1.088f},
    {{T::CHESS_PIECE_WHITE, T::CHESS_PIECE_BLACK, T::WOOD},           3, Top::WIDE,   Top::NARROW, {0.0053f, 0.0058f, 0.0010f}, 0.0000f, {1.012f, 1.019f, 1.456f}, 1.383f},
    {{T::STATUE_APHRODITE, T::STATUE_APHRODITE, T::GREEK_ROOF_SUPPORT}, 3, Top::WIDE,   Top::NARROW, {0.0057f, 0.0060f, 0.0141f}, 0.0000f, {1.058f, 1.061f, 1.396f}, 1.518f},
    {{T::BARREL, T::BARREL, T::GREEK_ROOF_SUPPORT},                   3, Top::WIDE,   Top::WIDE,   {0.0052f, 0.0054f, 0.0141f}, 0.0000f, {1.604f, 1.639f, 1.396f}, 1.088f},
    {{T::CRATE, T::CRATE, T::GREEK_ROOF_SUPPORT},                     3, Top::WIDE,   Top::WIDE,   {0.0033f, 0.0077f, 0.0141f}, 0.0000f, {1.365f, 1.301f, 1.396f}, 1.088f},
    {{T::COW, T::WOOD},                                               2, Top::WIDE,   Top::WIDE,   {0.0134f, 0.0012f},        0.0000f, {1.188f, 1.632f},       1.364f},
    {{T::CRATE},                                                      1, Top::NARROW, Top::NARROW, {0.0035f},                 0.0048f, {1.548f},               1.271f},
    {{T::BARREL},                                                     1, Top::NARROW, Top::NARROW, {0.0063f},                 0.0078f, {2.305f},               1.315f},
    {{T::HAMBURGER},                                                  1, Top::NARROW, Top::NARROW, {0.0035f},                 0.0042f, {1.912f},               1.345f},
    {{T::ROCK},                                                       1, Top::NARROW, Top::NONE,   {0.0049f},                 0.0064f, {1.000f},               1.000f},
    {{T::ICE_CREAM},                                                  1, Top::WIDE,   Top::NONE,   {0.0046f},                 0.0000f, {1.000f},               1.000f},
    {{T::LAMPPOST},                                                   1, Top::WIDE,   Top::NONE,   {0.0078f},                 0.0000f, {1.000f},               1.000f},
    {{T::STATUE_APHRODITE},                                           1, Top::WIDE,   Top::NONE,   {0.0093f},                 0.0000f, {1.000f},               1.000f},
    {{T::CHESS_PIECE_WHITE},                                          1, Top::WIDE,   Top::NONE,   {0.0026f},                 0.0000f, {1.000f},               1.000f},
    {{T::GREEK_ROOF},                                                 1, Top::WIDE,   Top::NONE,   {0.0089f},                 0.0000f, {1.000f},               1.000f},
};
// clang-format on
constexpr float GIFT_LOSS = 0.0025f;
// The island under the first move: nothing drops far there or lands on a slope.
constexpr float ISLAND_SUPPORT = 0.094f;

// How much of its rate an object carries at its place in the stage (from 0): near the island little is lost,
// and the higher the stack, the more a drop can knock over (from the ninth object on, the sway of the tall
// stack below carries most of that).
constexpr std::array<float, 10> HEIGHT = {0.116f, 0.024f, 0.930f, 2.120f, 2.132f,
                                          2.712f, 2.855f, 2.890f, 1.794f, 2.102f};

// How much more a kind loses for each place it comes above the fifth (and less below): a plank or a column high
// on a stack is harder to set than its rate says; a bridge, a car or an ice cream hardly.
float Climb(ObjectType kind) {
  switch (kind) {
    case T::CAR:
      return 0.925f;
    case T::WOOD:
      return 1.205f;
    case T::GREEK_ROOF:
      return 0.988f;
    case T::GREEK_COLUMN:
      return 1.455f;
    case T::CRATE:
      return 1.059f;
    case T::BENCH:
      return 1.188f;
    case T::ROCK:
      return 1.204f;
    case T::CHESS_PIECE_WHITE:
      return 1.053f;
    case T::CHESS_PIECE_BLACK:
      return 1.008f;
    case T::BARREL:
      return 0.976f;
    case T::STATUE_APHRODITE:
      return 1.116f;
    case T::ICE_CREAM:
      return 0.961f;
    case T::HAMBURGER:
      return 1.102f;
    case T::GIFT:
      return 1.203f;
    case T::LAMPPOST:
      return 1.056f;
    case T::GREEK_ROOF_SUPPORT:
      return 1.082f;
    case T::COW:
      return 1.068f;
    case T::MEDIEVAL_BRIDGE:
      return 0.827f;
    case T::CAR_BLACK:
      return 0.976f;
    default:
      return 1.0f;
  }
}

// The share of players expected to keep an object of `kind` dropped at `position` onto a top of `support`, with
// `sway` the product of everything already below it.
float Kept(ObjectType kind, float rate, std::size_t position, float support, float sway) {
  const std::size_t row = std::min(position, HEIGHT.size() - 1);
  const float height = HEIGHT[row] * std::pow(Climb(kind), static_cast<float>(position) - 4.0f);
  return std::exp(-rate * height * support * sway);
}

bool FitsOnACar(ObjectType kind) {
  return kind != T::BENCH && kind != T::MEDIEVAL_BRIDGE && kind != T::CAR && kind != T::CAR_BLACK;
}

// Two columns stand side by side on the island, a plank, a lintel or a bridge: a bench's seat and a car's roof
// are too short for both, and the second column fell off them for a sixth to a quarter of the players.
bool IsTemple(const Move& move) { return move.kinds[0] == T::GREEK_COLUMN; }

bool TakesATemple(ObjectType top) { return top != T::BENCH && top != T::CAR && top != T::CAR_BLACK; }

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
// Chess pieces carry a plank only: a bench lies level across their heads within a few hundredths of a unit,
// so what came on it was the players' worst gamble of the generated areas.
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
  float sway = 1.0f;               // the product of everything stacked so far
  float support = ISLAND_SUPPORT;  // the top the next move is dropped onto
  const auto offer = [&drawn, &sway](ObjectType kind, float rate, float onto, float objectSway) {
    drawn.cleared *= Kept(kind, rate, drawn.stage.size(), onto, sway);
    drawn.stage.push_back(kind);
    sway *= objectSway;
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
      if (IsTemple(move) && !stage.empty() && !TakesATemple(stage.back())) continue;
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
    const bool crown = nCrowns > 0 && random.Value() < CROWN_CHANCE;
    const Move& move = crown ? *crowns[static_cast<std::size_t>(random.Range(0, static_cast<std::int32_t>(nCrowns)))]
                             : *fitting[static_cast<std::size_t>(random.Range(0, static_cast<std::int32_t>(nFitting)))];
    drawn.chessPair = drawn.chessPair || IsChessPair(move);
    // A pair stands side by side on the top below; its beam lies on the pair, and a cow's plank on the cow.
    const std::size_t onTheTop = move.length > 1 ? static_cast<std::size_t>(move.length) - 1 : 1;
    for (std::size_t i = 0; i < static_cast<std::size_t>(move.length); ++i) {
      const float rate = i == 0 && top == Top::NARROW ? move.lossOnNarrow : move.loss[i];
      offer(move.kinds[i], rate, i < onTheTop ? support : 1.0f, move.sway[i]);
    }
    support = move.support;
    top = move.leaves;
  }
  if (rules.gift) offer(T::GIFT, GIFT_LOSS, support, 1.0f);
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
// by more than the product of its stages: these bring about half the players through an area, the middle of
// the band a generated area keeps to (on fresh players 0.708 left the areas at 43-45 % on average, low in it),
// and more through a breather.
constexpr float STAGE_GOAL = 0.721f;
constexpr float BREATHER_STAGE_GOAL = 0.748f;
// The first generated areas ask about what the last designed ones do, and ease into that pace.
constexpr std::int32_t FIRST_GENERATED = 25;  // the first area without a file
constexpr std::array<float, 2> ENTRY_STAGE_GOALS = {0.753f, 0.733f};

float StageGoal(std::int32_t areaIndex, bool breather) {
  const std::int32_t entry = areaIndex - FIRST_GENERATED;
  if (entry >= 0 && entry < static_cast<std::int32_t>(ENTRY_STAGE_GOALS.size())) {
    return ENTRY_STAGE_GOALS[static_cast<std::size_t>(entry)];
  }
  return breather ? BREATHER_STAGE_GOAL : STAGE_GOAL;
}

// A cycle that keeps the designed areas' rules: neighbours differ, nothing bright follows the toxic gas. A
// day area restores the day light whatever came before. Area 24 is a night area, so the cycle starts at
// random.
constexpr const char* ENVIRONMENTS[] = {"random", "day", "night", "toxic", "random", "night"};

}  // namespace

Area Levels::GenerateArea(Random& random, std::int32_t areaIndex) {
  random.Seed(areaIndex);
  Area area;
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
  // Each stage is drawn for what the area still needs: a first stage a little easier than its goal makes the
  // next ones a little harder, so the area as a whole lands on its goal.
  const float areaGoal = std::pow(StageGoal(areaIndex, breather), static_cast<float>(Constants::STAGES_PER_AREA));
  float predicted = 1.0f;
  for (std::int32_t s = 0; s < Constants::STAGES_PER_AREA; ++s) {
    Rules rules;
    rules.gift = s + 1 == Constants::STAGES_PER_AREA;
    rules.chessPairAllowed = chessPairAllowed;
    rules.minLength = breather ? BREATHER_MIN_LENGTH : MIN_LENGTH;
    rules.maxLength = breather ? BREATHER_MAX_LENGTH : MAX_LENGTH;
    rules.goal = std::pow(areaGoal / predicted, 1.0f / static_cast<float>(Constants::STAGES_PER_AREA - s));
    Drawn drawn = FairStage(random, rules, shown);
    predicted *= drawn.cleared;
    chessPairAllowed = chessPairAllowed && !drawn.chessPair;
    for (const ObjectType kind : drawn.stage) shown[static_cast<std::size_t>(kind)] = true;
    area.stages.push_back(std::move(drawn.stage));
  }
  return area;
}

}  // namespace isle

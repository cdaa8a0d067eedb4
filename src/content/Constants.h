#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

namespace isle {

/// The game's fixed tuning values and its catalogue of stackable object kinds. Everything is constant and
/// initialised at compile time; there are no instances.
class Constants {
 public:
  Constants() = delete;

  /// The kinds of stackable object. Values travel as plain integers in stages and are compared with the
  /// templates' objectType field. Do not reorder or remove members: the random stage generator draws an
  /// index over all of them, so the order decides which stages a seed produces. ELEPHANT, SHARK and
  /// MEDIEVAL_ROOFTOP never appear in a stage but keep their places for that reason.
  enum class ObjectType : std::int32_t {
    CAR = 0,
    WOOD = 1,
    GREEK_ROOF = 2,
    GREEK_COLUMN = 3,
    CRATE = 4,
    BENCH = 5,
    ROCK = 6,
    CHESS_PIECE_WHITE = 7,
    CHESS_PIECE_BLACK = 8,
    BARREL = 9,
    STATUE_APHRODITE = 10,
    ELEPHANT = 11,
    SHARK = 12,
    ICE_CREAM = 13,
    HAMBURGER = 14,
    GIFT = 15,  ///< The gift box; gives coins when opened.
    LAMPPOST = 16,
    GREEK_ROOF_SUPPORT = 17,
    COW = 18,
    MEDIEVAL_BRIDGE = 19,
    MEDIEVAL_ROOFTOP = 20,
    CAR_BLACK = 21,
  };

  /// Number of ObjectType members.
  static constexpr std::int32_t N_OBJECT_TYPES = 22;

  /// Celebration texts; the celebration label draws an index in [0, size).
  static constexpr std::array<std::string_view, 8> CongratsTexts = {"GOOD JOB!",   "AWESOME!", "GREAT!", "GOOD!",
                                                                    "IMPRESSIVE!", "AMAZING!", "SUPER!", "COOL!"};
  /// Price in coins of a new base colour.
  static constexpr std::int32_t CHANGE_COLOR_COST = 1200;
  /// Entry n: price in coins of the next island upgrade when n are owned. The size is the number on offer.
  static constexpr std::array<std::int32_t, 14> COST_PER_UPGRADE = {100,  100,  200,  300,  500,  700,  1000,
                                                                    1400, 1900, 2500, 3200, 3900, 4800, 6000};
  /// The rating prompt is offered after a qualifying stage when a draw in [0, 1] is above this, so with
  /// probability 0.88 despite the name.
  static constexpr float SHOW_RATE_US_DIALOG_PROBABILITY = 0.12f;
  /// Gift rewards are 10 × a whole number in [MIN_GIFT_REWARD / 10, MAX_GIFT_REWARD / 10): 100..290 coins.
  static constexpr std::int32_t MIN_GIFT_REWARD = 100;
  static constexpr std::int32_t MAX_GIFT_REWARD = 300;
  /// A gift's reward once the player watched the ad for it.
  static constexpr std::int32_t GIFT_AD_MULTIPLIER = 5;
  /// Coins for completing a stage at the first attempt.
  static constexpr std::int32_t BONUS_FIRST_TRY = 50;
  /// Coins for completing an area.
  static constexpr std::int32_t BONUS_AREA_COMPLETE = 50;
  /// Stages in every area, authored or random.
  static constexpr std::int32_t STAGES_PER_AREA = 3;

  /// Whether the scene builds a template of the kind. ELEPHANT, SHARK and MEDIEVAL_ROOFTOP have none: they
  /// stay in the enumeration for the random generator's sake, and no stage may hold them (the random stages
  /// never draw them, area files have no name for them, the catalogue has no definition of them).
  static constexpr bool HasTemplate(ObjectType type) {
    return type != ObjectType::ELEPHANT && type != ObjectType::SHARK && type != ObjectType::MEDIEVAL_ROOFTOP;
  }

  /// Every ObjectType member in declaration order, which is value order 0..21.
  static constexpr std::array<ObjectType, N_OBJECT_TYPES> AllObjectTypes() {
    std::array<ObjectType, N_OBJECT_TYPES> types{};
    for (std::int32_t i = 0; i < N_OBJECT_TYPES; ++i) types[static_cast<std::size_t>(i)] = ObjectType{i};
    return types;
  }

  /// The member's upper-case name ("GREEK_ROOF"), for logs and tools; empty for a value outside 0..21.
  /// The view points at static storage.
  static std::string_view ObjectTypeName(ObjectType type);
};

/// A stage: the object kinds to stack, in the order they are offered. Its length is the stage's goal.
using Stage = std::vector<Constants::ObjectType>;

/// Writes ObjectTypeName, or the raw value when it has no name (readable test failures and log lines).
std::ostream& operator<<(std::ostream& out, Constants::ObjectType type);

}  // namespace isle

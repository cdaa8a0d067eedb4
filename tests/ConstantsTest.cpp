/*
 * Pins the object catalogue and the tuning numbers to literals, so a change to the constants fails
 * here until the expectation is changed with it. The MEMBERS table holds the expected integer and
 * name of each kind, and the first test walks it in step with AllObjectTypes(). The remaining
 * tests cover values outside the catalogue, which kinds have a template, and the reward, text and
 * price tables. They share no mutable state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "content/Constants.h"

namespace isle {
namespace {

using ObjectType = Constants::ObjectType;

// Checked while compiling: a narrower or unsigned type stops the build here, before the casts of
// -1 and 1000 below could change value.
static_assert(std::is_same_v<std::underlying_type_t<ObjectType>, std::int32_t>);

// One expected row. The number and name are written out rather than derived from `type`, so the
// comparison cannot agree with itself.
struct Member {
  ObjectType type;
  std::int32_t value;
  std::string_view name;
};

// The values are part of the content: stages travel as integers and the random generator draws by index.
constexpr Member MEMBERS[] = {
    {ObjectType::CAR, 0, "CAR"},
    {ObjectType::WOOD, 1, "WOOD"},
    {ObjectType::GREEK_ROOF, 2, "GREEK_ROOF"},
    {ObjectType::GREEK_COLUMN, 3, "GREEK_COLUMN"},
    {ObjectType::CRATE, 4, "CRATE"},
    {ObjectType::BENCH, 5, "BENCH"},
    {ObjectType::ROCK, 6, "ROCK"},
    {ObjectType::CHESS_PIECE_WHITE, 7, "CHESS_PIECE_WHITE"},
    {ObjectType::CHESS_PIECE_BLACK, 8, "CHESS_PIECE_BLACK"},
    {ObjectType::BARREL, 9, "BARREL"},
    {ObjectType::STATUE_APHRODITE, 10, "STATUE_APHRODITE"},
    {ObjectType::ELEPHANT, 11, "ELEPHANT"},
    {ObjectType::SHARK, 12, "SHARK"},
    {ObjectType::ICE_CREAM, 13, "ICE_CREAM"},
    {ObjectType::HAMBURGER, 14, "HAMBURGER"},
    {ObjectType::GIFT, 15, "GIFT"},
    {ObjectType::LAMPPOST, 16, "LAMPPOST"},
    {ObjectType::GREEK_ROOF_SUPPORT, 17, "GREEK_ROOF_SUPPORT"},
    {ObjectType::COW, 18, "COW"},
    {ObjectType::MEDIEVAL_BRIDGE, 19, "MEDIEVAL_BRIDGE"},
    {ObjectType::MEDIEVAL_ROOFTOP, 20, "MEDIEVAL_ROOFTOP"},
    {ObjectType::CAR_BLACK, 21, "CAR_BLACK"},
};

TEST(ConstantsTest, ObjectTypeMembersHaveTheirValuesAndNamesInOrder) {
  constexpr auto ALL = Constants::AllObjectTypes();
  // Must stop the test on a mismatch, because the loop runs to ALL.size() and indexes MEMBERS with
  // the same counter.
  ASSERT_EQ(std::size(MEMBERS), ALL.size());
  ASSERT_EQ(Constants::N_OBJECT_TYPES, static_cast<std::int32_t>(ALL.size()));
  for (std::size_t i = 0; i < ALL.size(); ++i) {
    SCOPED_TRACE(MEMBERS[i].name);
    EXPECT_EQ(static_cast<std::int32_t>(MEMBERS[i].type), MEMBERS[i].value);
    // Position and value have to agree: ALL[4] is CRATE and CRATE is 4. Inserting a kind in the
    // middle would shift all that follow.
    EXPECT_EQ(ALL[i], MEMBERS[i].type);
    EXPECT_EQ(Constants::ObjectTypeName(MEMBERS[i].type), MEMBERS[i].name);
  }
}

TEST(ConstantsTest, ValuesOutsideTheCatalogueHaveNoName) {
  // -1 and 22 are the nearest values on either side of the catalogue, which runs from 0 to 21.
  for (std::int32_t value : {-1, 22, 1000}) {
    EXPECT_EQ(Constants::ObjectTypeName(static_cast<ObjectType>(value)), "") << value;
  }
  std::ostringstream out;
  // Streaming differs from ObjectTypeName: an unknown value prints its number instead of an empty
  // text, so it stays readable in a failure message.
  out << ObjectType::GIFT << ' ' << static_cast<ObjectType>(22);
  EXPECT_EQ(out.str(), "GIFT ObjectType(22)");
}

TEST(ConstantsTest, EveryKindHasATemplateButTheThreeNoStageHolds) {
  for (ObjectType type : Constants::AllObjectTypes()) {
    const bool without =
        type == ObjectType::ELEPHANT || type == ObjectType::SHARK || type == ObjectType::MEDIEVAL_ROOFTOP;
    EXPECT_EQ(Constants::HasTemplate(type), !without) << type;
  }
}

TEST(ConstantsTest, TuningValues) {
  constexpr std::string_view CONGRATS[] = {"GOOD JOB!",   "AWESOME!", "GREAT!", "GOOD!",
                                           "IMPRESSIVE!", "AMAZING!", "SUPER!", "COOL!"};
  // Guards the indexing in the loop below, which takes its bound from CONGRATS.
  ASSERT_EQ(Constants::CongratsTexts.size(), std::size(CONGRATS));
  for (std::size_t i = 0; i < std::size(CONGRATS); ++i) EXPECT_EQ(Constants::CongratsTexts[i], CONGRATS[i]);

  EXPECT_EQ(Constants::CHANGE_COLOR_COST, 1200);
  EXPECT_FLOAT_EQ(Constants::SHOW_RATE_US_DIALOG_PROBABILITY, 0.12f);
  EXPECT_EQ(Constants::MIN_GIFT_REWARD, 100);
  EXPECT_EQ(Constants::MAX_GIFT_REWARD, 300);
  EXPECT_EQ(Constants::BONUS_FIRST_TRY, 50);
  EXPECT_EQ(Constants::BONUS_AREA_COMPLETE, 50);
  EXPECT_EQ(Constants::STAGES_PER_AREA, 3);
  // Gift rewards are drawn in tens, so both bounds must be whole tens.
  EXPECT_EQ(Constants::MIN_GIFT_REWARD % 10, 0);
  EXPECT_EQ(Constants::MAX_GIFT_REWARD % 10, 0);
}

TEST(ConstantsTest, UpgradePricesForEachNumberOwned) {
  // Entry n is the price with n upgrades owned; the length is how many upgrades exist.
  constexpr std::int32_t PRICES[] = {100, 100, 200, 300, 500, 700, 1000, 1400, 1900, 2500, 3200, 3900, 4800, 6000};
  // The literal 14 also covers the loop, whose bound is the length of PRICES. Adding an upgrade
  // means changing both the list and this number.
  ASSERT_EQ(Constants::COST_PER_UPGRADE.size(), 14u);
  for (std::size_t i = 0; i < std::size(PRICES); ++i) {
    EXPECT_EQ(Constants::COST_PER_UPGRADE[i], PRICES[i]) << "with " << i << " upgrades owned";
  }
}

}  // namespace
}  // namespace isle

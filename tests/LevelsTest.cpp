#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "content/Constants.h"
#include "content/Levels.h"
#include "platform/foundation/Random.h"

namespace isle {
namespace {

using ObjectType = Constants::ObjectType;

// Random areas and the stored stage index depend on the generator producing the same numbers everywhere.
// These literals are its first outputs for seed 42; if they change, every random area changes with them.
TEST(LevelsTest, SharedGeneratorSequenceForSeed42IsPinned) {
  Random random(42);
  for (std::uint32_t expected : {1898997482u, 1014631766u, 4096008554u, 633901381u, 1139273534u}) {
    EXPECT_EQ(random.NextUInt(), expected);
  }
  random.Seed(42);
  for (float expected : {0.442144781f, 0.236237362f, 0.953676343f}) EXPECT_EQ(random.Value(), expected);
  random.Seed(42);
  for (std::int32_t expected : {9, 5, 20, 3, 5, 12, 7, 7}) EXPECT_EQ(random.Range(0, 22), expected);
}

TEST(LevelsTest, SharedGeneratorStaysInItsRanges) {
  Random random(7);
  std::set<std::int32_t> seen;
  for (int i = 0; i < 100000; ++i) {
    const float value = random.Value();
    ASSERT_GE(value, 0.0f);
    ASSERT_LE(value, 1.0f);
    const std::int32_t whole = random.Range(-3, 4);
    ASSERT_GE(whole, -3);
    ASSERT_LT(whole, 4);
    seen.insert(whole);
  }
  EXPECT_EQ(seen, (std::set<std::int32_t>{-3, -2, -1, 0, 1, 2, 3}));
}

// The order of draws is the content: length first, then one index per position with redraws. Seed 42 draws
// length 6, then 5, 20 (MEDIEVAL_ROOFTOP, drawn again), 3, 5, 12 (SHARK, drawn again), 7, 7 and a last
// object that the gift replaces.
TEST(LevelsTest, StageForSeed42IsPinned) {
  Random random(0);
  const Stage expected = {ObjectType::BENCH,
                          ObjectType::GREEK_COLUMN,
                          ObjectType::BENCH,
                          ObjectType::CHESS_PIECE_WHITE,
                          ObjectType::CHESS_PIECE_WHITE,
                          ObjectType::GIFT};
  EXPECT_EQ(Levels::GenerateRandomLevel(random, 42, 4, 10, true), expected);
}

struct Bounds {
  std::int32_t minElements;
  std::int32_t maxElements;
  bool generateGift;
};

void PrintTo(const Bounds& bounds, std::ostream* out) {
  *out << bounds.minElements << ".." << bounds.maxElements << (bounds.generateGift ? " with gift" : "");
}

class LevelsBoundsTest : public ::testing::TestWithParam<Bounds> {};

TEST_P(LevelsBoundsTest, LengthStaysInBoundsAndOnlyTheGiftRulePlacesAGift) {
  const Bounds bounds = GetParam();
  Random random;
  std::set<std::size_t> lengths;
  for (std::int32_t seed = 1; seed <= 3000; ++seed) {
    const Stage stage =
        Levels::GenerateRandomLevel(random, seed, bounds.minElements, bounds.maxElements, bounds.generateGift);
    ASSERT_GE(stage.size(), static_cast<std::size_t>(bounds.minElements)) << "seed " << seed;
    ASSERT_LT(stage.size(), static_cast<std::size_t>(bounds.maxElements)) << "seed " << seed;
    lengths.insert(stage.size());
    for (std::size_t i = 0; i < stage.size(); ++i) {
      const bool last = i + 1 == stage.size();
      if (bounds.generateGift && last) {
        ASSERT_EQ(stage[i], ObjectType::GIFT) << "seed " << seed;
      } else {
        ASSERT_NE(stage[i], ObjectType::GIFT) << "seed " << seed << " position " << i;
      }
    }
  }
  // Both ends of the range occur, so the maximum is exclusive and not one short.
  EXPECT_EQ(*lengths.begin(), static_cast<std::size_t>(bounds.minElements));
  EXPECT_EQ(*lengths.rbegin(), static_cast<std::size_t>(bounds.maxElements - 1));
}

// The first four are the random area's bounds; the last two are the smallest stages a caller may ask for.
INSTANTIATE_TEST_SUITE_P(Bounds, LevelsBoundsTest,
                         ::testing::Values(Bounds{4, 10, false}, Bounds{4, 10, true}, Bounds{6, 9, false},
                                           Bounds{5, 9, true}, Bounds{1, 2, true}, Bounds{0, 1, false}),
                         [](const ::testing::TestParamInfo<Bounds>& param) {
                           const Bounds& b = param.param;
                           return std::to_string(b.minElements) + "To" + std::to_string(b.maxElements) +
                                  (b.generateGift ? "WithGift" : "WithoutGift");
                         });

TEST(LevelsTest, DrawsExactlyTheEighteenKindsWithATemplate) {
  Random random;
  std::set<ObjectType> seen;
  for (std::int32_t seed = 1; seed <= 2000; ++seed) {
    for (ObjectType type : Levels::GenerateRandomLevel(random, seed, 4, 10, false)) seen.insert(type);
  }
  std::set<ObjectType> expected;
  for (ObjectType type : Constants::AllObjectTypes()) expected.insert(type);
  for (ObjectType never : {ObjectType::ELEPHANT, ObjectType::SHARK, ObjectType::MEDIEVAL_ROOFTOP, ObjectType::GIFT}) {
    expected.erase(never);
  }
  EXPECT_EQ(seen, expected);
}

TEST(LevelsTest, APositiveSeedGivesTheSameStageWhateverCameBefore) {
  for (std::int32_t seed : {1, 7, 42, std::numeric_limits<std::int32_t>::max()}) {
    Random random(3);
    const Stage first = Levels::GenerateRandomLevel(random, seed, 4, 10, true);
    for (int i = 0; i < 17; ++i) random.NextUInt();
    EXPECT_EQ(Levels::GenerateRandomLevel(random, seed, 4, 10, true), first) << "seed " << seed;
  }
}

TEST(LevelsTest, ANonPositiveSeedContinuesTheCurrentSequence) {
  Random seeded;
  const Stage expected = Levels::GenerateRandomLevel(seeded, 99, 4, 10, true);
  // Reseeding with 99 and passing any seed <= 0 must give the stage that seed 99 gives: no reseed happens.
  for (std::int32_t seed : {0, -1, -12345, std::numeric_limits<std::int32_t>::min()}) {
    Random random;
    random.Seed(99);
    EXPECT_EQ(Levels::GenerateRandomLevel(random, seed, 4, 10, true), expected) << "seed " << seed;
  }
}

TEST(LevelsDeathTest, BrokenCallerContractIsCaughtInDebugBuilds) {
  Random random;
  EXPECT_DEBUG_DEATH(Levels::GenerateRandomLevel(random, 1, 5, 5, false), "minElements must be below");
  EXPECT_DEBUG_DEATH(Levels::GenerateRandomLevel(random, 1, 0, 3, true), "needs an object");
  EXPECT_DEBUG_DEATH(Levels::GenerateRandomLevel(random, 1, -2, 3, false), "must not be negative");
}

}  // namespace
}  // namespace isle

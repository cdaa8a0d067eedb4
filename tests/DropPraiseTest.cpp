// Praise for a well-aimed drop, played through the player's taps on the real game: centred landings in a
// row grow a streak and say so, an off-centre landing or a lost piece ends it, and none of it pays.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/DropPraise.h"
#include "platform/ui/RectTransform.h"

namespace isle::test {
namespace {

struct DropPraiseTest : GameFixture {
  DropPraise& praise = *logic.dropPraise;

  std::string PerfectState() { return Animator("PerfectText").currentState(); }
  float PerfectY() { return Object("PerfectText").GetComponent<RectTransform>()->anchoredPosition.y; }
  /// Drops over `x` and waits for the first touch.
  bool LandOver(float x) {
    if (!DropOver(x)) return false;
    return game.RunUntil([&] { return logic.state != GameLogic::OBJECT_FALLING; }, 3.0f);
  }
  float Centre() { return DropPlanner(game).Candidates().front().x; }
  bool Placed(int before) {
    return game.RunUntil([&] { return logic.nObjects == before + 1; }, 15.0f);
  }
};

TEST_F(DropPraiseTest, CentredLandingsInARowGrowTheStreakAndSaySo) {
  PlayStage(2);  // four pieces
  const int coins = gs.coins();
  ASSERT_TRUE(LandOver(Centre()));
  EXPECT_EQ(praise.streak, 1);
  EXPECT_EQ(PerfectState(), "Show");
  EXPECT_EQ(Text("PerfectLabel"), "PERFECT");
  EXPECT_EQ(Text("PerfectStreak"), "") << "a streak of one is just PERFECT";
  const float firstY = PerfectY();
  ASSERT_TRUE(Placed(0));
  ASSERT_TRUE(LandOver(Centre()));
  EXPECT_EQ(praise.streak, 2);
  EXPECT_EQ(PerfectState(), "Show");
  EXPECT_EQ(Text("PerfectStreak"), "x2");
  EXPECT_EQ(Text("PerfectStreakShadow"), "x2");
  ASSERT_TRUE(Placed(1));
  ASSERT_TRUE(LandOver(Centre()));
  EXPECT_EQ(Text("PerfectStreak"), "x3");
  EXPECT_NEAR(PerfectY(), firstY, 10.0f) << "each banner starts from the same place, not from the last one's rise";
  EXPECT_EQ(gs.coins(), coins) << "praise pays nothing";
  game.RunFor(1.2f);
  EXPECT_EQ(PerfectState(), "Idle") << "a short banner";
}

TEST_F(DropPraiseTest, AnOffCentreLandingEndsTheStreakWithoutPraise) {
  PlayStage(2);
  ASSERT_TRUE(LandOver(Centre()));
  ASSERT_EQ(praise.streak, 1);
  ASSERT_TRUE(Placed(0));
  game.RunFor(1.0f);  // the first banner is over
  ASSERT_EQ(PerfectState(), "Idle");
  // Half a unit off the crate's middle: it still stands, but it is not centred.
  ASSERT_TRUE(LandOver(Centre() + 0.5f));
  EXPECT_EQ(praise.streak, 0);
  EXPECT_EQ(PerfectState(), "Idle");
}

TEST_F(DropPraiseTest, AMissEndsTheStreak) {
  PlayStage(2);
  ASSERT_TRUE(LandOver(Centre()));
  ASSERT_TRUE(Placed(0));
  ASSERT_EQ(praise.streak, 1);
  ASSERT_TRUE(DropOver(4.9f));  // past the island's edge: into the water
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::OBJECT_FAILED; }, 5.0f));
  EXPECT_EQ(praise.streak, 0);
}

}  // namespace
}  // namespace isle::test

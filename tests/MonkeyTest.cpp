#include <gtest/gtest.h>

#include "TestRuntime.h"
#include "harness/GameSession.h"
#include "harness/Monkey.h"
#include "services/GameStorage.h"

namespace isle {
namespace {

TEST(MonkeyTest, ASeedPlaysTheSameRunAndBreaksNothing) {
  test::TempDir first;
  test::TempDir second;
  GameSession a(GameSession::Options::In(first.path()));
  GameSession b(GameSession::Options::In(second.path()));
  Monkey monkeyA(a, 11);
  Monkey monkeyB(b, 11);
  const Monkey::Summary& ra = monkeyA.Run(40.0f);
  const Monkey::Summary& rb = monkeyB.Run(40.0f);
  EXPECT_FALSE(ra.broken) << *ra.broken;
  EXPECT_GT(ra.checks, 1000);
  EXPECT_GT(ra.presses + ra.taps + ra.backs, 3);
  EXPECT_EQ(ra.presses, rb.presses);
  EXPECT_EQ(ra.taps, rb.taps);
  EXPECT_EQ(a.storage().coins(), b.storage().coins());
  EXPECT_EQ(a.storage().currentStageIndex(), b.storage().currentStageIndex());
}

// The monkey is only worth its runs if a broken invariant stops it: break a few by hand.
TEST(MonkeyTest, ReportsTheFirstBrokenInvariantWithItsGameTime) {
  struct Case {
    const char* invariant;
    void (*breakIt)(GameStorage&);
  };
  const Case cases[] = {
      {"every change of coins is a designed payment or price", [](GameStorage& gs) { gs.SetCoins(gs.coins() + 7); }},
      {"coins never below 0", [](GameStorage& gs) { gs.SetCoins(-50); }},
      {"stored area and stage only move by the designed steps",
       [](GameStorage& gs) { gs.SetCurrentStageIndex(gs.currentStageIndex() + 2); }},
  };
  for (const Case& c : cases) {
    test::TempDir data;
    GameSession game(GameSession::Options::In(data.path()));
    Monkey monkey(game, 3);
    ASSERT_FALSE(monkey.Run(2.0f).broken);
    c.breakIt(game.storage());
    const Monkey::Summary& s = monkey.Run(1.0f);
    ASSERT_TRUE(s.broken) << c.invariant;
    EXPECT_EQ(s.broken->rfind(c.invariant, 0), 0u) << *s.broken;
    EXPECT_GT(s.brokenAt, 2.0f);
  }
}

}  // namespace
}  // namespace isle

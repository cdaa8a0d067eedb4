/*
 * Lets a seeded Monkey play whole game sessions and checks two things: the same seed gives the
 * same run, and a broken invariant is reported. Each session gets an empty temporary data
 * directory, so nothing saved by one can influence the next. The second test first needs a run
 * without faults, then damages the game by hand and lets the same monkey go on.
 */
#include <gtest/gtest.h>

#include "TestRuntime.h"
#include "harness/GameSession.h"
#include "harness/Monkey.h"
#include "services/GameStorage.h"

namespace isle {
namespace {

TEST(MonkeyTest, ASeedPlaysTheSameRunAndBreaksNothing) {
  struct Run {
    Monkey::Summary summary;
    std::int32_t coins, area, stage;
  };
  // One game at a time: the services object is one per process.
  auto play = [] {
    // Declared before the game, so the directory outlives the session that stores its data there.
    test::TempDir data;
    GameSession game(GameSession::Options::In(data.path()));
    Monkey monkey(game, 11);
    const Monkey::Summary summary = monkey.Run(40.0f);
    // The values are copied out here because the game ends with the lambda.
    return Run{summary, game.storage().coins(), game.storage().currentAreaIndex(), game.storage().currentStageIndex()};
  };
  const Run a = play();
  const Run b = play();
  EXPECT_FALSE(a.summary.broken) << *a.summary.broken;
  // A run that hardly checked or pressed anything would also report nothing broken, so minimum
  // counts are required.
  EXPECT_GT(a.summary.checks, 1000);
  EXPECT_GT(a.summary.presses + a.summary.taps + a.summary.backs, 3);
  EXPECT_EQ(a.summary.presses, b.summary.presses);
  EXPECT_EQ(a.summary.taps, b.summary.taps);
  EXPECT_EQ(a.summary.checks, b.summary.checks);
  EXPECT_EQ(a.coins, b.coins);
  EXPECT_EQ(a.area, b.area);
  EXPECT_EQ(a.stage, b.stage);
}

// The monkey is only worth its runs if a broken invariant stops it: break a few by hand.
TEST(MonkeyTest, ReportsTheFirstBrokenInvariantWithItsGameTime) {
  struct Case {
    const char* invariant;
    void (*breakIt)(GameSession&);
  };
  const Case cases[] = {
      {"every change of coins is a designed payment or price",
       [](GameSession& g) { g.storage().SetCoins(g.storage().coins() + 7); }},
      {"coins never below 0", [](GameSession& g) { g.storage().SetCoins(-50); }},
      {"stored area and stage only move by the designed steps",
       [](GameSession& g) { g.storage().SetCurrentStageIndex(g.storage().currentStageIndex() + 2); }},
      {"game time runs at its normal pace again after a failure",
       [](GameSession& g) { g.runtime().clock().SetTimeScale(0.5f); }},
  };
  // Each case does what play cannot, such as moving the stage by two. The jump to -50 must be
  // reported as coins below 0, although it is also no designed price.
  for (const Case& c : cases) {
    test::TempDir data;
    GameSession game(GameSession::Options::In(data.path()));
    Monkey monkey(game, 3);
    ASSERT_FALSE(monkey.Run(2.0f).broken);
    c.breakIt(game);
    const Monkey::Summary& s = monkey.Run(3.0f);
    ASSERT_TRUE(s.broken) << c.invariant;
    // rfind from position 0 tests for a beginning, so the report may add details after the
    // invariant's name.
    EXPECT_EQ(s.broken->rfind(c.invariant, 0), 0u) << *s.broken;
    // The time counts on from the first run of 2 seconds, so a fault made after it must lie later.
    EXPECT_GT(s.brokenAt, 2.0f);
  }
}

}  // namespace
}  // namespace isle

#include <gtest/gtest.h>

#include <cstdio>

#include "TestRuntime.h"
#include "harness/GameSession.h"
#include "harness/Monkey.h"
#include "harness/MonkeyChecks.h"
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
    test::TempDir data;
    Monkey monkey(GameSession::Options::In(data.path()), 11);
    const Monkey::Summary summary = monkey.Run(60.0f);
    GameStorage& gs = monkey.game().storage();
    return Run{summary, gs.coins(), gs.currentAreaIndex(), gs.currentStageIndex()};
  };
  const Run a = play();
  const Run b = play();
  std::printf("%s\n", a.summary.Describe().c_str());
  EXPECT_FALSE(a.summary.broken) << *a.summary.broken;
  EXPECT_GT(a.summary.checks, 1000);
  EXPECT_GT(a.summary.pressesAccepted, 3);
  EXPECT_EQ(a.summary.taps, b.summary.taps);
  EXPECT_EQ(a.summary.pressesAccepted, b.summary.pressesAccepted);
  EXPECT_EQ(a.summary.checks, b.summary.checks);
  EXPECT_EQ(a.summary.sessions, b.summary.sessions);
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
      {"every change of coins is matched to exactly one designed event",
       [](GameSession& g) { g.storage().SetCoins(g.storage().coins() + 7); }},
      {"coins never below 0", [](GameSession& g) { g.storage().SetCoins(-50); }},
      {"stored area and stage only move by the designed steps",
       [](GameSession& g) { g.storage().SetCurrentStageIndex(g.storage().currentStageIndex() + 2); }},
      {"game time runs at its normal pace again after a failure",
       [](GameSession& g) { g.runtime().clock().SetTimeScale(0.5f); }},
  };
  for (const Case& c : cases) {
    test::TempDir data;
    Monkey monkey(GameSession::Options::In(data.path()), 3);
    ASSERT_FALSE(monkey.Run(2.0f).broken);
    c.breakIt(monkey.game());
    const Monkey::Summary& s = monkey.Run(3.0f);
    ASSERT_TRUE(s.broken) << c.invariant;
    EXPECT_EQ(s.broken->rfind(c.invariant, 0), 0u) << *s.broken;
    EXPECT_GT(s.brokenAt, 2.0f);
  }
}

}  // namespace
}  // namespace isle

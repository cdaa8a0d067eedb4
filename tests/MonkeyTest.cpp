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

// Across a restart the store must hold just what the monkey watched the game store: a store that lost or
// gained anything on the way is caught the moment the game is back.
TEST(MonkeyTest, HoldsTheStoreToItsLedgerAcrossARestart) {
  test::TempDir data;
  MonkeyChecks::Counts counts;
  MonkeyChecks checks(counts);
  {
    GameSession game(GameSession::Options::In(data.path()));
    game.storage().SetCoins(400);
    checks.Attach(game, "the first launch");
    ASSERT_TRUE(game.RunUntil([&] { return checks.armed(); }, 5.0f));
    game.RunFor(1.0f);
    checks.Detach();
  }
  {
    GameSession game(GameSession::Options::In(data.path()));
    checks.Attach(game, "a quit");
    game.RunFor(1.0f);
    checks.Detach();
    EXPECT_FALSE(counts.broken) << *counts.broken;
  }
  GameSession game(GameSession::Options::In(data.path()));
  game.storage().SetCoins(game.storage().coins() - 100);  // what a store that loses a write would hold
  checks.Attach(game, "a kill");
  ASSERT_TRUE(counts.broken);
  EXPECT_EQ(counts.broken->rfind("the store holds what the game had stored, across every restart", 0), 0u)
      << *counts.broken;
  EXPECT_NE(counts.broken->find("after a kill: stored 300 coins"), std::string::npos) << *counts.broken;
  checks.Detach();
}

// A monkey that never shops, multiplies, rates, watches ads or restarts the game cannot catch what goes wrong
// there: within a few runs it does all of it, and only through the player's own taps.
TEST(MonkeyTest, DoesEverythingAPlayerDoes) {
  Monkey::Summary total;
  auto everything = [&total] {
    return total.purchases > 0 && total.multiplies > 0 && total.ratings > 0 && total.giftsCollected > 0 &&
           total.adsClosedEarly > 0 && total.adsWatched > 0 && total.adOutages > 0 && total.quits > 0 &&
           total.kills > 0 && total.focusLosses > 0 && total.tapsUnderClosing > 0;
  };
  for (std::int32_t seed = 1; seed <= 16 && !everything(); ++seed) {
    test::TempDir data;
    Monkey monkey(GameSession::Options::In(data.path()), seed);
    const Monkey::Summary& s = monkey.Run(150.0f);
    std::printf("%s\n", s.Describe().c_str());
    ASSERT_FALSE(s.broken) << "seed " << seed << ": " << *s.broken;
    total.purchases += s.purchases;
    total.multiplies += s.multiplies;
    total.ratings += s.ratings;
    total.giftsCollected += s.giftsCollected;
    total.adsClosedEarly += s.adsClosedEarly;
    total.adsWatched += s.adsWatched;
    total.adOutages += s.adOutages;
    total.quits += s.quits;
    total.kills += s.kills;
    total.focusLosses += s.focusLosses;
    total.tapsUnderClosing += s.tapsUnderClosing;
  }
  EXPECT_TRUE(everything()) << total.purchases << " purchases, " << total.multiplies << " multiplies, " << total.ratings
                            << " ratings, " << total.giftsCollected << " gifts, " << total.adsClosedEarly
                            << " ads closed early, " << total.adsWatched << " watched, " << total.adOutages
                            << " outages, " << total.quits << " quits, " << total.kills << " kills, "
                            << total.focusLosses << " focus losses, " << total.tapsUnderClosing
                            << " taps under closing controls";
}

}  // namespace
}  // namespace isle

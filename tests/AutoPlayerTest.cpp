// The bot as a stand-in for a person: human tap timing, spots chosen among those a player would consider,
// the same run for the same seed, different runs for different seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "GameFixture.h"
#include "harness/AutoPlayer.h"
#include "harness/DropPlanner.h"
#include "harness/PersonModel.h"

namespace isle::test {
namespace {

using Type = Constants::ObjectType;

struct Spread {
  float mean = 0.0f;
  float deviation = 0.0f;
};

Spread ErrorsOf(const std::vector<AutoPlayer::Drop>& drops) {
  Spread s;
  if (drops.empty()) return s;
  for (const auto& d : drops) s.mean += d.x - d.aimX;
  s.mean /= static_cast<float>(drops.size());
  for (const auto& d : drops) s.deviation += (d.x - d.aimX - s.mean) * (d.x - d.aimX - s.mean);
  s.deviation = std::sqrt(s.deviation / static_cast<float>(drops.size()));
  return s;
}

struct AutoPlayerTest : GameFixture {
  /// Sets `kind` down at `x` through the stack scene, as a drop, and waits for it to settle.
  void SetDown(Type kind, float x) {
    renderer.PickObject(*logic.GetObjectTemplate(kind), true);
    ASSERT_TRUE(game.RunUntil([&] { return renderer.canDropObject; }, 2.0f));
    SceneObject& o = renderer.currentObject->sceneObject();
    o.SetPosition({x, o.position().y, 0.0f});
    Handle<ObjectController> dropped = renderer.currentObject;
    renderer.DropObject();
    ASSERT_TRUE(game.RunUntil([&] { return dropped && !dropped->firstCollision && renderer.isStable(); }, 10.0f));
  }
};

// Each tap errs by a person's timing, 30 to 60 ms at the sweep's 5 units/s, with no lean to either side, and
// no spot makes the bot wait longer than one sweep there and back. Sessions of their own, one at a time: the
// services object is one per process.
TEST(AutoPlayerTimingTest, TapsWithAPersonsTimingErrorAndReactionTime) {
  for (float skill : {0.0f, 1.0f}) {
    std::vector<AutoPlayer::Drop> drops;
    for (int seed = 1; seed <= 3; ++seed) {
      TempDir dir;
      GameSession session(GameSession::Options::In(dir.path()));
      session.Frames(2);
      AutoPlayer player(session, seed, skill);
      player.Play(6, 600.0f);
      drops.insert(drops.end(), player.drops().begin(), player.drops().end());
    }
    ASSERT_GE(drops.size(), 40u);
    const Spread s = ErrorsOf(drops);
    const float expected = (skill == 0.0f ? 0.060f : 0.030f) * 5.0f;
    EXPECT_NEAR(s.deviation, expected, expected * 0.45f) << "skill " << skill;
    EXPECT_LT(std::abs(s.mean), 0.08f) << "skill " << skill;
    for (const auto& d : drops) {
      EXPECT_GE(d.afterOffer, 0.14f) << "no tap before a person could react";
      EXPECT_LE(d.afterOffer, 0.4f + 4.0f) << "the spot came round within one sweep there and back";
    }
  }
}

TEST(AutoPlayerTimingTest, TheSameSeedPlaysTheSameRunAndSeedsDiffer) {
  auto run = [](std::int32_t seed) {
    TempDir dir;
    GameSession session(GameSession::Options::In(dir.path()));
    session.Frames(2);
    AutoPlayer player(session, seed);
    player.Play(3, 300.0f);
    std::vector<float> xs;
    for (const auto& d : player.drops()) xs.push_back(d.x);
    return xs;
  };
  const std::vector<float> a = run(7);
  EXPECT_EQ(a, run(7));
  EXPECT_NE(a, run(8));
}

// A plank over one chess piece rests on a round head and slides off as soon as it is off its top; across the
// heads of two it holds anywhere near the middle. The bot thinks of the spot between them.
TEST_F(AutoPlayerTest, ConsidersTheSpotBetweenTwoSupportsForABeam) {
  SetDown(Type::CHESS_PIECE_WHITE, -0.8f);
  SetDown(Type::CHESS_PIECE_BLACK, 0.8f);
  renderer.PickObject(*logic.GetObjectTemplate(Type::WOOD), true);
  ASSERT_TRUE(game.RunUntil([&] { return renderer.canDropObject; }, 2.0f));
  const DropPlanner planner(game);
  const auto candidates = planner.Candidates();
  EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(),
                          [](const DropPlanner::Candidate& c) { return std::abs(c.x) < 0.05f; }));
  // Across the heads, 1.6 above the grass at y = 1, the plank lies level; off them it slides down.
  const auto acrossTheHeads = [&](float x) {
    const DropPlanner::Outcome o = planner.Try(*renderer.currentObject, x);
    return o.upright && o.height > 2.5f;
  };
  for (float x : {-0.15f, 0.0f, 0.15f}) EXPECT_TRUE(acrossTheHeads(x)) << x;
  for (float x : {-0.95f, 0.95f}) EXPECT_FALSE(acrossTheHeads(x)) << x;
}

TEST_F(AutoPlayerTest, AGiftWaitingInTheStoreIsTakenAndCountedAsAGiftNotAStage) {
  gs.SetCurrentStageIndex(Constants::STAGES_PER_AREA);
  game.Back();
  game.Frames(2);
  const std::int32_t coins = gs.coins();
  bot.Play(1, 600.0f);
  ASSERT_EQ(bot.gifts().size(), 1u);
  EXPECT_EQ(bot.gifts()[0].area, 0);
  EXPECT_GE(bot.gifts()[0].coins, Constants::MIN_GIFT_REWARD);
  ASSERT_EQ(bot.results().size(), 1u) << "one stage played, the gift not counted as one";
  EXPECT_EQ(bot.results()[0].area, 1);
  EXPECT_EQ(bot.results()[0].stage, 0);
  EXPECT_EQ(gs.currentAreaIndex(), 1);
  EXPECT_EQ(gs.currentStageIndex(), 1);
  EXPECT_GE(gs.coins(), coins + bot.gifts()[0].coins);
}

// A spot beside an object is a spot on what that object stands on: a statue set beside a raised statue lands
// on the plank under both, and a loss there is a loss on the plank, not on the statue.
TEST_F(AutoPlayerTest, ASpotBesideAnObjectNamesWhatThatObjectStandsOn) {
  SetDown(Type::WOOD, 0.0f);
  SetDown(Type::STATUE_APHRODITE, -0.5f);
  renderer.PickObject(*logic.GetObjectTemplate(Type::STATUE_APHRODITE), true);
  ASSERT_TRUE(game.RunUntil([&] { return renderer.canDropObject; }, 2.0f));
  const DropPlanner planner(game);
  const auto tops = planner.Tops();
  ASSERT_FALSE(tops.empty());
  EXPECT_EQ(tops.front().kind, static_cast<std::int32_t>(Type::STATUE_APHRODITE));
  EXPECT_EQ(tops.front().standsOn, static_cast<std::int32_t>(Type::WOOD));
  int beside = 0;
  for (const DropPlanner::Candidate& c : planner.Candidates()) {
    if (std::abs(c.x - tops.front().x) < 0.5f) continue;  // onto the statue itself
    ++beside;
    EXPECT_EQ(c.onKind, static_cast<std::int32_t>(Type::WOOD)) << "spot at " << c.x;
  }
  EXPECT_GE(beside, 2);
}

// The person model aims from what the stack shows: the table gives the stack's tops and what a player does.
TEST(PersonModelTest, AimsAsAPlayerReadsTheStack) {
  using Top = DropPlanner::Top;
  const auto k = [](Type t) { return static_cast<std::int32_t>(t); };
  const Top plank{0.2f, 1.4f, 1.2f, k(Type::WOOD), std::nullopt, 0.0f, DropPlanner::ISLAND_HALF_WIDTH};
  const Top chessLeft{-0.8f, 3.0f, 0.4f, k(Type::CHESS_PIECE_WHITE), k(Type::WOOD), 0.0f, 1.2f};
  const Top chessRight{0.8f, 3.05f, 0.4f, k(Type::CHESS_PIECE_BLACK), k(Type::WOOD), 0.0f, 1.2f};
  const Top statue{0.6f, 3.7f, 0.45f, k(Type::STATUE_APHRODITE), k(Type::WOOD), 0.1f, 1.2f};
  const Top rock{-0.3f, 2.3f, 0.45f, k(Type::ROCK), k(Type::CRATE), -0.3f, 0.5f};
  const Top crate{1.5f, 2.0f, 0.5f, k(Type::CRATE), std::nullopt, 0.0f, DropPlanner::ISLAND_HALF_WIDTH};
  const struct {
    const char* what;
    std::vector<Top> tops;
    Type offered;
    float halfWidth;
    float expectedX;
  } cases[] = {
      {"the first object goes to the island's middle", {}, Type::CRATE, 0.5f, 0.0f},
      {"a box goes onto the middle of the plank", {plank}, Type::CRATE, 0.5f, 0.2f},
      {"a plank goes across two chess heads", {chessRight, chessLeft}, Type::WOOD, 1.2f, 0.0f},
      {"the second statue goes beside the first, towards the plank's middle",
       {statue},
       Type::STATUE_APHRODITE,
       0.45f,
       0.6f - (0.45f + 0.45f + 0.3f)},
      {"a box goes beside a rock, on the rock's crate side", {rock, crate}, Type::CRATE, 0.5f, 1.5f},
      {"a box with no flat top in sight goes beside the rock", {rock}, Type::CRATE, 0.5f, -0.3f + 1.25f},
  };
  for (const auto& c : cases) {
    const DropPlanner::Candidate spot = PersonModel::Choose(c.tops, k(c.offered), c.halfWidth);
    EXPECT_NEAR(spot.x, c.expectedX, 1e-4f) << c.what;
  }
}

// Players differ from one another within human ranges, and a beginner is slower and less steady than an expert.
TEST(PersonModelTest, DrawsEachPlayerFromHumanRanges) {
  Random random(11);
  float beginnerTiming = 0.0f, expertTiming = 0.0f;
  for (int i = 0; i < 200; ++i) {
    const PersonModel::Habits b = PersonModel::DrawPlayer(random, 0.0f);
    const PersonModel::Habits e = PersonModel::DrawPlayer(random, 1.0f);
    for (const PersonModel::Habits& h : {b, e}) {
      EXPECT_GE(h.timingError, 0.025f);
      EXPECT_LE(h.timingError, 0.075f);
      EXPECT_GE(h.reaction, 0.18f);
      EXPECT_LE(h.reaction, 0.45f);
      EXPECT_GT(h.judgeError, 0.0f);
      EXPECT_LT(std::abs(h.timingBias), 0.06f);
    }
    EXPECT_GT(b.lapseChance, e.lapseChance);
    beginnerTiming += b.timingError;
    expertTiming += e.timingError;
  }
  EXPECT_GT(beginnerTiming, expertTiming * 1.4f);
  // Lapses come now and then: taps far off the player's usual scatter, many more than without them.
  PersonModel::Habits h = PersonModel::DrawPlayer(random, 0.0f);
  h.timingBias = 0.0f;
  PersonModel::Habits steady = h;
  steady.lapseChance = 0.0f;
  const auto farOff = [&random](const PersonModel::Habits& habits) {
    int n = 0;
    for (int i = 0; i < 20000; ++i) n += std::abs(PersonModel::TapError(habits, random)) > 2.5f * habits.timingError;
    return n;
  };
  const int withLapses = farOff(h);
  const int without = farOff(steady);
  EXPECT_GT(withLapses, without + static_cast<int>(20000 * h.lapseChance * 0.25f));
  EXPECT_LT(withLapses, without + static_cast<int>(20000 * h.lapseChance));
}

}  // namespace
}  // namespace isle::test

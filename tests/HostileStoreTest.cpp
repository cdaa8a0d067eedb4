// Stored values that a hand-edited or hostile store may hold at the ends of the 32-bit range: coins
// saturate, indices stay in range, nothing wraps (the sanitizer build aborts on any signed overflow).
#include <limits>
#include <string>

#include "GameFixture.h"
#include "content/Constants.h"
#include "platform/foundation/Color.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PrefStore.h"
#include "services/GameStorage.h"

namespace isle {
namespace {

using test::GameFixture;
using HostileStoreTest = GameFixture;

constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();

TEST_F(HostileStoreTest, CoinsAtTheLimitStayThereThroughBonusesAndTheGift) {
  gs.SetCurrentStageIndex(2);
  gs.SetCoins(MAX - 10);  // read as GameStorage::MAX_COINS
  game.Back();
  game.Frames(2);
  Play();
  ASSERT_TRUE(CompleteStage());  // first-try bonus, then the area bonus
  EXPECT_EQ(gs.coins(), GameStorage::MAX_COINS);
  ASSERT_TRUE(OpenGift());
  game.RunFor(0.3f);
  ASSERT_TRUE(PressWhenShown("CollectButton"));
  game.RunFor(1.3f);
  EXPECT_EQ(gs.coins(), GameStorage::MAX_COINS);
  EXPECT_EQ(gs.currentAreaIndex(), 1);
  EXPECT_EQ(Text("CoinsText"), "1,000,000,000");
}

// An index past any area a player can reach would only replay its last area: like one below 0, it starts
// over, and says so.
TEST_F(HostileStoreTest, AnAreaIndexBeyondReachStartsOver) {
  gs.SetCurrentAreaIndex(MAX);
  gs.SetCurrentStageIndex(1);
  game.Back();
  game.Frames(2);
  EXPECT_EQ(logic.state, GameLogic::MENU);
  EXPECT_EQ(gs.currentAreaIndex(), 0);
  EXPECT_EQ(Text("InitialLevelText"), "1");
  bot.Play(1, 1200.0f);
  ASSERT_EQ(bot.results().size(), 1u);
  EXPECT_EQ(bot.results()[0].area, 0);
  EXPECT_EQ(game.runtime().prefs().GetInt("currentArea", -1), 0);
}

TEST_F(HostileStoreTest, IndicesBelowTheRangeStartOver) {
  gs.SetCurrentAreaIndex(MIN);
  gs.SetCurrentStageIndex(MIN);
  gs.SetCoins(MIN);
  game.Back();
  game.Frames(2);
  EXPECT_EQ(gs.currentAreaIndex(), 0);
  EXPECT_EQ(gs.currentStageIndex(), 0);
  EXPECT_EQ(Text("CoinsText"), "0");
  Play();
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
}

TEST_F(HostileStoreTest, ABaseColourThatIsNoNumberStillFlashesAndPlays) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  gs.SetBaseColor({nan, inf, -inf, 1.0f});
  game.Back();
  game.Frames(2);
  Play();
  ASSERT_TRUE(CompleteStage());  // the win animation flashes the base in a colour made from the stored one
  game.RunFor(1.0f);
  EXPECT_EQ(gs.currentStageIndex(), 1);
}

TEST(HostileColourTest, AHueThatIsNoNumberCountsAsRed) {
  // The sector of the hue is an integer conversion, undefined for NaN and infinities.
  for (const float hue : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(Color::FromHsv(hue, 0.5f, 1.0f, 1.0f), Color::FromHsv(0.0f, 0.5f, 1.0f, 1.0f)) << hue;
  }
}

}  // namespace
}  // namespace isle

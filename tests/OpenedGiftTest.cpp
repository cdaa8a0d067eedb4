// An opened gift keeps the amount it showed, its x5 included once the ad paid, until it is collected: however
// the player leaves it, the next play shows and pays that amount, never a new draw.
#include "GameFixture.h"

#include <functional>
#include <optional>

#include "outside/Advertising.h"
#include "services/Singleton.h"
#include "ui/GameUI.h"
#include "ui/GiftContent.h"

namespace isle {
namespace {

using test::GameFixture;

// Copies the label's text out of the live scene on each call. Nothing here checks for null, so the
// scene must already hold AmountText with a Label.
std::string Shown(GameSession& game) { return game.runtime().scene().Find("AmountText")->GetComponent<Label>()->text; }
// The label's exact text, two trailing spaces included: 25 gives "+ 25  ".
std::string Line(std::int32_t coins) { return "+ " + std::to_string(coins) + "  "; }

/// The ways of leaving an opened gift before collecting it; each ends in a session that shows the menu.
struct Leave {
  const char* name;
  // Takes the optional itself, not the session, so that a way can destroy the session and put a
  // new one in its place. References into the old session don't outlive the call.
  std::function<void(std::optional<GameSession>&)> leave;
};

const Leave WAYS[] = {
    {"back key",
     [](std::optional<GameSession>& game) {
       game->Back();
       game->Frames(3);
     }},
    {"coin counter",
     [](std::optional<GameSession>& game) {
       // A failed ASSERT here returns from this lambda only; the test then goes on to its own
       // check for MENU.
       ASSERT_TRUE(game->PressWhenShown("CoinCounter"));
       game->Frames(3);
       // The state reads MENU while the shop is still open, so it can't tell the two apart; the
       // back button is still needed.
       ASSERT_EQ(game->logic().state, GameLogic::MENU);
       ASSERT_TRUE(game->PressWhenShown("BackButton"));  // out of the shop, back to the menu
     }},
    {"quit and relaunch",
     [](std::optional<GameSession>& game) {
       // A copy, because the path comes from the session destroyed on the next line.
       const std::filesystem::path dir = game->runtime().dataDir();
       // The old session is gone before the new one starts on the same directory, so its members
       // can't carry the amount over.
       game.reset();
       game.emplace(GameSession::Options::In(dir));
       game->Frames(2);
     }},
};

struct OpenedGiftTest : ::testing::TestWithParam<Leave> {
  // Declared before the session, which starts in it: members are built in this order and destroyed
  // in reverse, so the directory outlasts the session.
  test::TempDir data;
  std::optional<GameSession> game{GameSession::Options::In(data.path())};

  void ReachTheGift() {
    ASSERT_TRUE(test::PlayToTheFirstAreasEnd(*game));
    ASSERT_TRUE(game->PressWhenShown("NextButton"));
    ASSERT_TRUE(game->RunUntil([&] { return game->logic().state == GameLogic::GIFT_OPENED; }, 2.0f));
    game->RunFor(0.5f);
  }
  // Checks the payment as a difference, so coins earned on the way to the gift don't matter. Call
  // it with the gift open and its collect button about to show.
  void CollectAndExpect(std::int32_t coins) {
    const std::int32_t before = game->storage().coins();
    ASSERT_TRUE(game->PressWhenShown("CollectButton"));
    ASSERT_TRUE(game->RunUntil([&] { return game->logic().state == GameLogic::WAITING_FOR_PLAYER; }, 3.0f));
    EXPECT_EQ(game->storage().coins(), before + coins);
    EXPECT_EQ(game->storage().currentAreaIndex(), 1);
    EXPECT_EQ(game->storage().openedGift(), 0) << "a collected gift leaves nothing open";
  }
};

TEST_P(OpenedGiftTest, LeavingAnOpenedGiftKeepsItsAmountForTheNextPlay) {
  ReachTheGift();
  const std::int32_t shown = game->logic().giftReward();
  ASSERT_EQ(Shown(*game), Line(shown));
  GetParam().leave(game);
  // Whatever play comes between, the game's dice are elsewhere by the next opening (a relaunch would
  // otherwise start them over and draw the same by chance).
  game->runtime().random().Seed(424242);
  ASSERT_EQ(game->logic().state, GameLogic::MENU);
  // An index equal to the number of stages means that all of them are done and only the gift is
  // left.
  ASSERT_EQ(game->storage().currentStageIndex(), Constants::STAGES_PER_AREA);
  ASSERT_TRUE(game->PressWhenShown("PlayButton"));
  ASSERT_TRUE(game->PressWhenShown("NextButton"));
  ASSERT_TRUE(game->RunUntil([&] { return game->logic().state == GameLogic::GIFT_OPENED; }, 2.0f));
  EXPECT_EQ(Shown(*game), Line(shown)) << "the gift drew a new amount";
  CollectAndExpect(shown);
}

TEST_P(OpenedGiftTest, LeavingAfterTheAdPaidKeepsTheFiveTimesAndOffersNoSecondAd) {
  ReachTheGift();
  ASSERT_TRUE(game->RunUntil([] { return Singleton::Get<Advertising>()->IsRewardedAdAvailable(); }, 5.0f));
  ASSERT_TRUE(game->PressWhenShown("MultiplyButton"));
  game->FinishAd();
  game->CloseAd();
  game->Frames(5);
  // giftReward() stays the amount drawn, even after the ad; the label shows the product. A draw of
  // 30 times 5 would read "+ 150  ".
  const std::int32_t multiplied = GiftContent::AD_MULTIPLIER * game->logic().giftReward();
  ASSERT_EQ(Shown(*game), Line(multiplied));
  GetParam().leave(game);
  ASSERT_EQ(game->logic().state, GameLogic::MENU);
  ASSERT_TRUE(game->PressWhenShown("PlayButton"));
  ASSERT_TRUE(game->PressWhenShown("NextButton"));
  ASSERT_TRUE(game->RunUntil([&] { return game->logic().state == GameLogic::GIFT_OPENED; }, 2.0f));
  // Gives a multiply button that shows up late the time to appear before its absence is checked.
  game->RunFor(1.0f);
  EXPECT_EQ(Shown(*game), Line(multiplied)) << "the x5 watched for was dropped";
  EXPECT_EQ(game->runtime().scene().Find("CollectText")->GetComponent<Label>()->text, "collect all");
  EXPECT_FALSE(RectTransform::IsShown(*game->runtime().scene().Find("MultiplyButton")));
  CollectAndExpect(multiplied);
}

// Test names can't hold spaces, so "back key" becomes "backkey". Names must still differ once the
// spaces are gone.
INSTANTIATE_TEST_SUITE_P(Ways, OpenedGiftTest, ::testing::ValuesIn(WAYS), [](const auto& way) {
  std::string name = way.param.name;
  std::erase(name, ' ');
  return name;
});

TEST(OpenedGiftStoreTest, AStoredAmountNoGiftCanHaveIsLoggedAndDrawnAgain) {
  test::TempDir data;
  {
    // The block ends this session before the second one opens the same directory.
    GameSession first(GameSession::Options::In(data.path()));
    first.Frames(1);
    first.storage().SetCurrentStageIndex(Constants::STAGES_PER_AREA);
    // 7 must stay an amount that no gift can have; if the reward constants come to allow it, this
    // test needs another value.
    first.storage().SetOpenedGift(7);
  }
  GameSession game(GameSession::Options::In(data.path()));
  game.Frames(2);
  ASSERT_TRUE(game.PressWhenShown("PlayButton"));
  ASSERT_TRUE(game.PressWhenShown("NextButton"));
  ASSERT_TRUE(game.RunUntil([&] { return game.logic().state == GameLogic::GIFT_OPENED; }, 2.0f));
  const std::int32_t reward = game.logic().giftReward();
  EXPECT_GE(reward, Constants::MIN_GIFT_REWARD);
  // The upper bound is exclusive: a draw never equals MAX_GIFT_REWARD.
  EXPECT_LT(reward, Constants::MAX_GIFT_REWARD);
  // The new draw replaces the stored 7 on opening, before anything is collected.
  EXPECT_EQ(game.storage().openedGift(), reward);
  const auto lines = game.logLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("prefs.sqlite: the opened gift's 7 coins are no amount a gift can have") != std::string::npos;
  }));
}

struct WaitingGiftLookTest : GameFixture {};

TEST_F(WaitingGiftLookTest, AWaitingGiftLooksLikeTheAreasEndItIs) {
  gs.SetCurrentStageIndex(Constants::STAGES_PER_AREA);
  game.Back();
  game.Frames(2);
  Play();
  // One state before GIFT_OPENED: the gift waits for the next button, which must still be there
  // after the 1.5 seconds below.
  ASSERT_EQ(logic.state, GameLogic::OPENING_GIFT);
  game.RunFor(1.5f);
  EXPECT_FALSE(RectTransform::IsShown(Object("GoalBox"))) << "the goal box says " << Text("GoalText");
  EXPECT_FALSE(RectTransform::IsShown(Object("BackButton")));
  EXPECT_FALSE(Object("TutorialText").GetComponent<Label>()->isActiveAndEnabled())
      << "it says " << Text("TutorialText");
  EXPECT_TRUE(PressWhenShown("NextButton"));
}

}  // namespace
}  // namespace isle

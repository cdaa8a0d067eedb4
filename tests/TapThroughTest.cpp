// A tap meant for a control that is closing, or not yet in, never reaches what lies under it: double taps
// through the player's own pointer, at the gaps a quick thumb makes.
#include "GameFixture.h"

#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/services/LocalAnalyticsSink.h"
#include "services/Singleton.h"
#include "ui/GameUI.h"
#include "ui/GiftContent.h"
#include "ui/RateUsDialog.h"
#include "ui/Shop.h"

namespace isle {
namespace {

using test::GameFixture;

/// Frames between the first tap's release and the second tap: 0 to 167 ms at 60 frames a second.
const int GAPS[] = {0, 1, 2, 4, 6, 8, 10};

// The parameter is the gap in frames: DoubleTapAt gets it as the wait between two taps, and the
// back key test as the wait between a press and the key.
struct TapThroughTest : GameFixture, ::testing::WithParamInterface<int> {
  // Tests compare this with a count taken just before their taps, so anything logged earlier does
  // not matter.
  int Count(const std::string& event) {
    const auto& events = game.analytics().events();
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.name == event; }));
  }
  bool ShopShown() { return RectTransform::IsShown(Object("Shop")); }
  // Steps the game for up to 5 s until a rewarded ad is available, because the buttons pressed
  // next are expected to open one.
  void WaitForAd() {
    ASSERT_TRUE(game.RunUntil([&] { return Singleton::Get<Advertising>()->IsRewardedAdAvailable(); }, 5.0f));
  }
  /// Two rectangles of the same canvas overlap: the middle of their overlap, in screen pixels.
  std::optional<glm::vec2> Overlap(const char* a, const char* b) {
    const glm::vec2 screen = game.runtime().input().screenSize();
    const Rect ra = RectTransform::CanvasRectOf(Object(a), screen);
    const Rect rb = RectTransform::CanvasRectOf(Object(b), screen);
    // The overlap runs from the larger of the lower corners to the smaller of the upper ones.
    // Spans 0 to 100 and 60 to 200 give lo 60 and hi 100, so the middle is 80.
    const glm::vec2 lo = glm::max(ra.min(), rb.min());
    const glm::vec2 hi = glm::min(ra.max(), rb.max());
    // Rectangles that merely touch count as apart, so the callers' ASSERT_TRUE fails instead of
    // tapping on a shared edge.
    if (lo.x >= hi.x || lo.y >= hi.y) return std::nullopt;
    // Converts through a's root canvas alone, which is why both objects must belong to the same
    // one.
    return RectTransform::RootCanvasOf(Object(a))->CanvasToScreen((lo + hi) * 0.5f, screen);
  }
};

TEST_P(TapThroughTest, ADoubleTapOnTheMultiplyAdsCloseKeepsTheGiftAndItsFiveTimes) {
  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(OpenGift());
  WaitForAd();
  ASSERT_TRUE(PressWhenShown("MultiplyButton"));
  game.FinishAd();
  ASSERT_TRUE(game.adShowing());
  // Without this overlap a second tap could not hit the coin counter, and the checks below would
  // pass without proving anything.
  ASSERT_TRUE(Overlap("AdClose", "CoinCounter")) << "the close button lies over the coin counter";
  DoubleTapAt(PointOf("AdClose"), GetParam());
  game.Frames(10);
  EXPECT_FALSE(game.adShowing());
  EXPECT_EQ(logic.state, GameLogic::GIFT_OPENED) << "the second tap reached the coin counter";
  EXPECT_FALSE(ShopShown());
  // Read after the double tap, so the last check measures only what CollectButton pays: the gift
  // times the ad's multiplier.
  const int before = gs.coins();
  ASSERT_TRUE(PressWhenShown("CollectButton"));
  game.RunFor(1.5f);
  EXPECT_EQ(gs.coins(), before + GiftContent::AD_MULTIPLIER * logic.giftReward());
}

// Unlike the test above, FinishAd is never called, so the ad closes with no reward earned. The
// stage must then be neither skipped nor left: still index 0, with the one object from Place.
TEST_P(TapThroughTest, ADoubleTapOnAnEarlyClosedSkipAdKeepsTheStageInPlay) {
  PlayStage(0);
  ASSERT_TRUE(Place());
  WaitForAd();
  game.scene().gameUI->SetSkipLevelButtonVisible(true);  // as after a miss
  ASSERT_TRUE(PressWhenShown("SkipButton"));
  ASSERT_TRUE(game.adShowing());
  game.RunFor(0.5f);  // closed long before the reward
  DoubleTapAt(PointOf("AdClose"), GetParam());
  game.Frames(10);
  EXPECT_FALSE(game.adShowing());
  EXPECT_NE(logic.state, GameLogic::MENU) << "the second tap reached the coin counter";
  EXPECT_FALSE(ShopShown());
  EXPECT_EQ(logic.nObjects, 1) << "the stage in play was thrown away";
  EXPECT_EQ(gs.currentStageIndex(), 0);
}

TEST_P(TapThroughTest, ADoubleTapOnTheMenusShopButtonBuysNothing) {
  gs.SetCoins(6000);
  logic.OnBackButtonClick(false);
  game.Frames(2);
  const int bought = Count("Buy Shop Item");
  // Waits until the button is fully in, so that the point taken next is its resting place and the
  // first tap really counts.
  ASSERT_TRUE(
      game.RunUntil([&] { return game.runtime().Shared<UiSystem>().FindButton("ShopButton")->IsFullyShown(); }, 2.0f));
  // Kept in a variable because the same spot is needed again below, once the shop is open.
  const glm::vec2 point = PointOf("ShopButton");
  DoubleTapAt(point, GetParam());
  game.Frames(20);
  EXPECT_TRUE(ShopShown());
  const glm::vec2 screen = game.runtime().input().screenSize();
  // The tap point is in screen pixels and the rectangle in canvas units, so the point is converted
  // first. If the upgrade button did not cover it, the unchanged balance would prove nothing.
  EXPECT_TRUE(RectTransform::CanvasRectOf(Object("UpgradeButton"), screen)
                  .Contains(RectTransform::RootCanvasOf(Object("UpgradeButton"))->ScreenToCanvas(point, screen)))
      << "the upgrade comes in where the shop button was";
  EXPECT_EQ(gs.coins(), 6000);
  EXPECT_EQ(Count("Buy Shop Item"), bought);
}

TEST_P(TapThroughTest, ADoubleTapOnBuyInThePickerBuysTheColourOnly) {
  gs.SetCoins(1300);
  logic.OnBackButtonClick(false);
  game.Frames(2);
  ASSERT_TRUE(PressWhenShown("ShopButton"));
  ASSERT_TRUE(PressWhenShown("ColorButton"));
  ASSERT_TRUE(game.RunUntil(
      [&] { return game.runtime().Shared<UiSystem>().FindButton("BuyColorButton")->IsFullyShown(); }, 2.0f));
  // Taps where the two buttons overlap rather than at the middle of BUY, so a second tap that got
  // through would land on UPGRADE.
  const std::optional<glm::vec2> both = Overlap("BuyColorButton", "UpgradeButton");
  ASSERT_TRUE(both) << "BUY lies over UPGRADE";
  const int bought = Count("Buy Shop Item");
  DoubleTapAt(*both, GetParam());
  game.Frames(20);
  // Exactly one purchase: 0 would mean the first tap was lost, 2 that the second one bought
  // something too.
  EXPECT_EQ(Count("Buy Shop Item") - bought, 1) << "the second tap bought an upgrade";
  EXPECT_EQ(gs.coins(), 1300 - Constants::CHANGE_COLOR_COST);
}

TEST_P(TapThroughTest, TheCoinCounterTakesNoTapWhileTheRatingPromptIsOpen) {
  Play();
  // Set by hand so that completing the stage brings up the prompt.
  Singleton::Get<Business>()->showRateUsDialog = true;
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(game.RunUntil([&] { return Animator("RateUsDialog").currentState() == "Shown"; }, 2.0f));
  // Gives the open prompt another half second, so the taps test a settled dialog and not one still
  // coming in.
  game.RunFor(0.5f);
  DoubleTapAt(PointOf("CoinCounter"), GetParam());
  game.Frames(10);
  EXPECT_EQ(logic.state, GameLogic::LEVEL_COMPLETED);
  EXPECT_EQ(Animator("RateUsDialog").currentState(), "Shown") << "the prompt stays until answered";
  EXPECT_FALSE(ShopShown());
}

TEST_P(TapThroughTest, TheBackKeyRightAfterLaterClosesThePromptNotTheGame) {
  Play();
  Singleton::Get<Business>()->showRateUsDialog = true;
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(PressWhenShown("LaterButton"));
  // With a gap of 0 no extra frame is stepped between the press on LaterButton and the key.
  game.Frames(GetParam());
  game.Back();  // meant for the prompt, which is already on its way out
  game.Frames(3);
  EXPECT_NE(logic.state, GameLogic::MENU) << "the key reached the game under the closing prompt";
  // Swallowing the key must not hold the game up: it still goes on by itself to the next stage,
  // index 1.
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 3.0f));
  EXPECT_EQ(gs.currentStageIndex(), 1);
}

// Six tests over seven gaps make 42 runs, each with a fixture of its own.
INSTANTIATE_TEST_SUITE_P(Gaps, TapThroughTest, ::testing::ValuesIn(GAPS));

}  // namespace
}  // namespace isle

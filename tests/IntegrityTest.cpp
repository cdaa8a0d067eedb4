// Every press and every late callback acts once, and only in the state it belongs to.
#include "GameFixture.h"

#include <filesystem>
#include <fstream>

#include "content/Constants.h"
#include "content/LevelLoader.h"
#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/device/Device.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/services/LocalAnalyticsSink.h"
#include "platform/ui/Presence.h"
#include "platform/ui/RectTransform.h"
#include "presentation/Environment.h"
#include "services/Singleton.h"
#include "ui/CoinsIndicator.h"
#include "ui/GiftContent.h"
#include "ui/RateUsDialog.h"
#include "ui/Shop.h"

namespace isle {
namespace {

using test::GameFixture;

// The cases below judge by counted analytics events as well as by state, because an action that
// ran twice can still end in the right state.
struct IntegrityTest : GameFixture {
  // Counts what the analytics sink holds so far, setup included, so the "Start Level" checks
  // compare with a reading taken earlier in the same case instead of a fixed number.
  int Count(const std::string& event) {
    const auto& events = game.analytics().events();
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.name == event; }));
  }
  Button* FindButton(const char* name) { return game.runtime().Shared<UiSystem>().FindButton(name); }
  /// Plays from the menu through stage `stage` of area 0 and waits for "NEXT" (or the prompt) to settle.
  void CompleteFirstStage(bool withRatingPrompt = false) {
    Play();
    // Raised once the stage is under way and before it completes, so that the completion finds it
    // set and brings up the rating dialog.
    if (withRatingPrompt) Singleton::Get<Business>()->showRateUsDialog = true;
    // A fatal assertion in a void helper returns from the helper alone; the calling test runs on
    // after a failure here.
    ASSERT_TRUE(CompleteStage());
    ASSERT_EQ(logic.state, GameLogic::LEVEL_COMPLETED);
  }
};

TEST_F(IntegrityTest, NextPressedTwiceWithinItsHideMovesOnOnce) {
  CompleteFirstStage();
  ASSERT_TRUE(PressWhenShown("NextButton"));
  // Read after the first press, when the new stage has not started yet: its event comes later, so
  // exactly one more must follow. Were the start logged at the press itself, the check for starts
  // + 1 would fail.
  const int starts = Count("Start Level");
  game.Frames(3);  // 50 ms: the button is still shrinking
  EXPECT_FALSE(game.Press("NextButton")) << "a button takes no press once its hide has begun";
  logic.OnNextButtonClick();  // and the flow moves on only once, however it is asked
  // Long enough for a second move to show itself, as another "Start Level" or as stage index 2.
  game.RunFor(2.0f);
  EXPECT_EQ(Count("Start Level"), starts + 1);
  EXPECT_EQ(gs.currentStageIndex(), 1);
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
}

TEST_F(IntegrityTest, ButtonsInsideAPanelThatIsComingInOrGoingAreNotYetThereForTheEye) {
  CompleteFirstStage(true);
  // The animator enters "Shown" when the pop-in begins, not when it ends. Three frames later about
  // 0.05 s of the 0.25 s have passed, so the panel is caught half-grown.
  ASSERT_TRUE(game.RunUntil([&] { return Animator("RateUsDialog").currentState() == "Shown"; }, 2.0f));
  game.Frames(3);
  Button* later = FindButton("LaterButton");
  ASSERT_NE(later, nullptr);
  // The prompt pops in over 0.25 s: its own scale is 1 at once, but the panel around it is still growing.
  EXPECT_EQ(later->sceneObject().localScale.x, 1.0f);
  EXPECT_FALSE(later->IsFullyShown());
  EXPECT_TRUE(later->CanClick()) << "a player may still hit it while it pops in";
  // About 0.2 s of the pop-in is left, so 0.3 s takes the panel to its full size.
  game.RunFor(0.3f);
  EXPECT_TRUE(later->IsFullyShown());
  ASSERT_TRUE(later->Press());
  EXPECT_FALSE(later->CanClick()) << "the prompt is on its way out";
  EXPECT_FALSE(later->IsFullyShown());
}

TEST_F(IntegrityTest, RateUsPressedTwiceRatesOnceAndMovesOnOnce) {
  CompleteFirstStage(true);
  ASSERT_TRUE(PressWhenShown("RateButton"));
  const int starts = Count("Start Level");
  game.Step();
  EXPECT_FALSE(game.Press("RateButton"));
  // Calling the handler directly goes round the button's own refusal, so the dialog itself has to
  // ignore the second request.
  Object("RateUsDialog").GetComponent<RateUsDialog>()->OnRateButtonClick();  // however it is reached
  game.RunFor(2.0f);
  // The opened address, the "Game rated" event and the stage start are three separate effects of
  // one press; each is checked, since any of them could be doubled alone.
  EXPECT_EQ(game.runtime().Shared<Device>().openedURLs().size(), 1u);
  EXPECT_EQ(Count("Game rated"), 1);
  EXPECT_EQ(Count("Start Level"), starts + 1);
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
}

TEST_F(IntegrityTest, TheBotPressesLaterOnceAndTheGameMovesOnOnce) {
  CompleteFirstStage(true);
  const int starts = Count("Start Level");
  // The bot keeps stepping well past its first press, so the closing prompt is still in front of
  // it for a while and a repeated press would log a second start.
  for (int i = 0; i < 180; ++i) bot.Step();
  EXPECT_EQ(Count("Start Level"), starts + 1);
}

TEST_F(IntegrityTest, BackClosesTheRatingPromptFirstAndLeavesNothingOverTheMenu) {
  CompleteFirstStage(true);
  ASSERT_TRUE(game.RunUntil([&] { return Animator("RateUsDialog").currentState() == "Shown"; }, 2.0f));
  // Lets the pop-in finish, so the back key meets a prompt that is fully open.
  game.RunFor(0.3f);
  game.Back();
  game.RunFor(0.5f);
  EXPECT_EQ(Animator("RateUsDialog").currentState(), "Hidden");
  EXPECT_NE(logic.state, GameLogic::MENU) << "the back key closed the prompt, not the game under it";
  // The prompt's close is its dismissal: the game moves on as after LATER.
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 2.0f));
  EXPECT_EQ(gs.currentStageIndex(), 1);
}

TEST_F(IntegrityTest, LeavingForTheMenuWhileThePromptIsOpenDismissesItWithoutMovingOn) {
  CompleteFirstStage(true);
  ASSERT_TRUE(game.RunUntil([&] { return Animator("RateUsDialog").currentState() == "Shown"; }, 2.0f));
  game.RunFor(0.3f);
  // No tap reaches the counter beside the prompt now; the flow must still hold when it is left this way.
  EXPECT_FALSE(game.Press("CoinCounter"));
  logic.OnCoinButtonClick();
  game.RunFor(1.0f);
  EXPECT_EQ(logic.state, GameLogic::MENU);
  EXPECT_EQ(Animator("RateUsDialog").currentState(), "Hidden");
  Object("RateUsDialog").GetComponent<RateUsDialog>()->Close();
  game.RunFor(1.5f);
  EXPECT_EQ(logic.state, GameLogic::MENU) << "a late close of the prompt does not start the game behind the menu";
}

// ---------------------------------------------------------------------------------------------------------
// Rewarded ads: the reward lands frames later and owns the screen until it closes.

struct AdIntegrityTest : IntegrityTest {
  Advertising& ads() { return *Singleton::Get<Advertising>(); }
  void WaitForAd() {
    // An ad becomes available some time into the session; without this wait a skip or multiply
    // press could find none to show.
    ASSERT_TRUE(game.RunUntil([&] { return ads().IsRewardedAdAvailable(); }, 5.0f));
  }
};

TEST_F(AdIntegrityTest, ASkipWhileTheLastPieceFallsCompletesTheStageOnce) {
  PlayStage(0);
  const int goal = static_cast<int>(logic.currentStage().size());
  // Places all pieces but the last. With a goal of 3, i takes 0 and 1, so two pieces stand and the
  // third is left for the drop below.
  for (int i = 0; i + 1 < goal; ++i) ASSERT_TRUE(Place());
  WaitForAd();
  // Unlike the placing above, this lets go of the piece without waiting for it to settle, which
  // leaves time to ask for the skip in mid-air.
  ASSERT_TRUE(DropCentred());
  logic.OnSkipLevelButtonClick();  // pressed while the last piece is still in the air
  ASSERT_TRUE(game.adShowing());
  game.FinishAd();  // meanwhile the piece lands and the stage completes on its own
  game.CloseAd();
  game.RunFor(1.0f);
  // The landing and the reward both want to complete this stage. If both counted, the index would
  // be 2 and "Complete Level" would appear twice.
  EXPECT_EQ(gs.currentStageIndex(), 1);
  EXPECT_EQ(Count("Complete Level"), 1);
  EXPECT_EQ(logic.state, GameLogic::LEVEL_COMPLETED);
}

TEST_F(AdIntegrityTest, ASkipRewardThatLandsAfterTheGameFlowIsGoneSkipsNothing) {
  PlayStage(0);
  WaitForAd();
  logic.OnSkipLevelButtonClick();
  ASSERT_TRUE(game.adShowing());
  // The game flow goes under the ad (as it does when a scene is built anew); the ad service, on the
  // persistent services object, outlives it and must not call into it when the reward lands.
  const std::int32_t stage = gs.currentStageIndex();
  game.runtime().scene().Destroy(Object("Game"));
  game.Frames(2);
  game.FinishAd();
  game.CloseAd();
  game.Frames(5);
  EXPECT_EQ(gs.currentStageIndex(), stage) << "no stage is skipped for a game flow that is gone";
}

TEST_F(AdIntegrityTest, AMultiplyRewardThatLandsAfterTheGiftPanelIsGonePaysNothing) {
  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(OpenGift());
  WaitForAd();
  ASSERT_TRUE(PressWhenShown("MultiplyButton"));
  ASSERT_TRUE(game.adShowing());
  // The panel goes under the ad; the ad service keeps the reward and pays it when the ad says so.
  const std::int32_t opened = gs.openedGift();
  const std::int32_t coins = gs.coins();
  const int multiplies = Count("Multiply gift reward");
  game.runtime().scene().Destroy(Object("GiftPanel"));
  game.Frames(2);
  game.FinishAd();
  game.CloseAd();
  game.Frames(5);
  EXPECT_EQ(gs.openedGift(), opened) << "no multiplied gift is stored for a panel that is gone";
  EXPECT_EQ(gs.coins(), coins);
  EXPECT_EQ(Count("Multiply gift reward"), multiplies) << "the reward reached a panel that is gone";
}

TEST_F(AdIntegrityTest, BackDuringASkipAdClosesNothingUnderTheAd) {
  PlayStage(0);
  WaitForAd();
  logic.OnSkipLevelButtonClick();
  ASSERT_TRUE(game.adShowing());
  game.Back();
  game.Frames(5);
  EXPECT_NE(logic.state, GameLogic::MENU);
  game.FinishAd();
  game.CloseAd();
  game.RunFor(1.0f);
  EXPECT_EQ(logic.state, GameLogic::LEVEL_COMPLETED);
  EXPECT_EQ(gs.currentStageIndex(), 1);
  // Shows that the stage ended through the ad's reward and not through play.
  EXPECT_TRUE(logic.wasSkipped);
  game.Back();  // with the ad gone the key works again
  game.Frames(3);
  EXPECT_EQ(logic.state, GameLogic::MENU);
}

TEST_F(AdIntegrityTest, BackDuringTheMultiplyAdLeavesTheGiftPanelWhereItWas) {
  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(OpenGift());
  WaitForAd();
  ASSERT_TRUE(PressWhenShown("MultiplyButton"));
  ASSERT_TRUE(game.adShowing());
  game.Back();
  game.Frames(5);
  game.FinishAd();
  game.CloseAd();
  game.Frames(5);
  EXPECT_EQ(logic.state, GameLogic::GIFT_OPENED);
  // The multiplied amount proves that the reward reached the panel that was open before the ad. A
  // reward of 50 with a multiplier of 3 would read "+ 150" and two spaces; the trailing spaces are
  // part of the text.
  EXPECT_EQ(Text("AmountText"), "+ " + std::to_string(logic.giftReward() * GiftContent::AD_MULTIPLIER) + "  ");
}

TEST_F(AdIntegrityTest, SkippingTheAreasLastStageStillGivesItsGift) {
  PlayStage(2);
  WaitForAd();
  // Despite its name this is the whole balance expected after the skip, the present coins
  // included. It is worked out beforehand because completing the stage changes the coins it starts
  // from.
  const int bonuses = (logic.firstTry ? Constants::BONUS_FIRST_TRY : 0) + Constants::BONUS_AREA_COMPLETE + gs.coins();
  logic.OnSkipLevelButtonClick();
  game.FinishAd();
  game.CloseAd();
  game.Frames(3);
  ASSERT_EQ(logic.state, GameLogic::OPENING_GIFT);
  game.RunFor(1.0f);
  EXPECT_EQ(gs.coins(), bonuses) << "the skipped stage pays the area's bonus once";
  ASSERT_NE(renderer.FindGift(), nullptr);
  ASSERT_TRUE(OpenGift());
  ASSERT_TRUE(PressWhenShown("CollectButton"));
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 3.0f));
  // The gift comes on top of the bonuses, and its reward can still be read after it has been
  // collected.
  EXPECT_EQ(gs.coins(), bonuses + logic.giftReward());
  EXPECT_EQ(gs.currentAreaIndex(), 1);
}

// ---------------------------------------------------------------------------------------------------------
// An earned gift is never lost.

TEST_F(IntegrityTest, TheCoinCounterAtAnAreasEndStartsNoStageAndKeepsTheGift) {
  // Stages count from 0, so index 2 is the area's last one, and completing it leads to the gift
  // instead of a "NEXT" button.
  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  ASSERT_EQ(logic.state, GameLogic::OPENING_GIFT);
  const int starts = Count("Start Level");
  ASSERT_TRUE(PressWhenShown("CoinCounter"));
  game.Frames(2);
  EXPECT_EQ(logic.state, GameLogic::MENU);
  EXPECT_EQ(Count("Start Level"), starts) << "a completed area has no stage to start";
  game.Back();  // the shop closes to the menu
  game.Frames(2);
  EXPECT_EQ(logic.state, GameLogic::MENU);
  // With the gift still pending, play leads back to it and not to a stage, which is why the gift
  // can be opened straight away.
  Play();
  ASSERT_TRUE(OpenGift());
  EXPECT_GE(logic.giftReward(), Constants::MIN_GIFT_REWARD);
}

// The parameter is the way out of the payout: "back" stands for the back key, anything else is the
// name of a button to press.
struct LeaveDuringPayoutTest : IntegrityTest, ::testing::WithParamInterface<const char*> {};

TEST_P(LeaveDuringPayoutTest, LeavingWhileTheGiftIsPaidOutMovesOnAndPaysItOnce) {
  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(OpenGift());
  const int before = gs.coins();
  ASSERT_TRUE(PressWhenShown("CollectButton"));
  // A few frames in, the coins are still being paid out in parts, so leaving now interrupts the
  // payout.
  game.Frames(3);
  // Compared as a std::string because two const char pointers would be compared by address, not by
  // text.
  if (std::string(GetParam()) == "back") {
    game.Back();
  } else {
    // Pressed at once, without waiting for the button to be shown, since a wait could let the
    // payout finish first.
    ASSERT_TRUE(game.Press(GetParam()));
  }
  game.RunFor(2.0f);
  EXPECT_EQ(logic.state, GameLogic::MENU);
  // The full reward must be there although the payout was cut short: a lost part would give less,
  // a second payment more.
  EXPECT_EQ(gs.coins(), before + logic.giftReward());
  EXPECT_EQ(Text("CoinsText"), CoinsIndicator::FormatCoins(gs.coins())) << "the counter shows every part";
  EXPECT_EQ(gs.currentAreaIndex(), 1);
  EXPECT_EQ(gs.currentStageIndex(), 0);
  // The next area is the one loaded: its first stage is what play offers.
  const Area next = logic.levelLoader->GetArea(1);
  EXPECT_EQ(logic.currentArea.stages, next.stages);
  // After the coin counter this closes the shop that lies over the menu. In the "back" case the
  // menu is already in front, and play must still work after one more back.
  game.Back();
  game.Frames(2);
  Play();
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
  ASSERT_TRUE(renderer.currentObject);
  EXPECT_EQ(renderer.currentObject->objectType, next.stages[0][0]);
}

INSTANTIATE_TEST_SUITE_P(BackOrShop, LeaveDuringPayoutTest, ::testing::Values("back", "CoinCounter"));

// ---------------------------------------------------------------------------------------------------------
// Pieces, content and looks.

TEST_F(IntegrityTest, APieceThatTouchesTheWaterIsLostNeverStanding) {
  Play();
  ASSERT_TRUE(DropCentred());
  // The piece has to be dropped and under judgement here, because the water contact below is meant
  // to overrule a verdict that is still open.
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_STABILITY; }, 5.0f));
  ObjectController* piece = renderer.GetLastObjectDropped();
  ASSERT_NE(piece, nullptr);
  // However slowly it goes once the water has it, it is out of the stack.
  piece->OnTriggerEnter(*game.scene().water.Get());
  EXPECT_EQ(logic.state, GameLogic::OBJECT_FAILED);
  game.RunFor(3.0f);
  // The lost piece counts as a drop but not as part of the stack, and the game then offers the
  // next piece.
  EXPECT_EQ(logic.nObjects, 0);
  EXPECT_EQ(logic.nDrops, 1);
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
}

TEST(IntegrityContentTest, AnEmptyStageMetInPlayIsLoggedAndPlayedAsGeneratedContent) {
  test::TempDir data;
  test::TempDir assets;
  std::filesystem::copy(ISLE_SOURCE_ASSETS, assets.path(), std::filesystem::copy_options::recursive);
  std::ofstream(assets.path() / "Areas" / "Area3.json") << R"({"stages": [["crate"], [], ["gift"]], "rain": false})";
  {
    GameSession first(GameSession::Options::In(data.path()));
    first.Frames(1);
    first.storage().SetCurrentAreaIndex(3);
    first.storage().SetCurrentStageIndex(1);
  }
  auto options = GameSession::Options::In(data.path());
  options.assetRoots = {assets.path()};
  GameSession game(options);
  game.Frames(2);
  const auto lines = game.logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Areas/Area3 has an empty stage 1"), lines.end());
  ASSERT_TRUE(game.PressWhenShown("PlayButton"));
  game.Frames(2);
  EXPECT_EQ(game.logic().state, GameLogic::WAITING_FOR_PLAYER);
  EXPECT_FALSE(game.logic().currentStage().empty());
  EXPECT_EQ(game.storage().currentStageIndex(), 1);
}

TEST_F(IntegrityTest, ADayAreaLooksLikeDayAgainAfterNightToxicAndRandomAreas) {
  auto& settings = game.runtime().Shared<RenderSettings>();
  Light& light = *logic.environment->light.Get();
  // A copy of the values, since the settings and the light are live objects that each LoadArea
  // changes. The defaulted comparison is exact, so a return to day must restore the very same
  // numbers.
  struct Look {
    Color fog, sky;
    float intensity;
    bool operator==(const Look&) const = default;
  };
  auto look = [&] { return Look{settings.fogColor, settings.skyMaterial->GetColor("_TintColor"), light.intensity}; };
  ASSERT_EQ(*logic.currentArea.environmentColor, "day");
  const Look day = look();
  for (int other : {6, 4, 1}) {  // night, toxic, random
    logic.LoadArea(other);
    // Without this the check after it would prove nothing: an area that changed no setting would
    // trivially leave the day look in place.
    EXPECT_FALSE(look() == day) << other;
    logic.LoadArea(0);
    EXPECT_TRUE(look() == day) << "after area " << other;
  }
}

TEST_F(IntegrityTest, TheCongratulationStartsFromTheSamePlaceEveryStage) {
  auto* rect = Object("CongratsText").GetComponent<RectTransform>();
  const float home = rect->anchoredPosition.y;
  gs.SetCurrentStageIndex(0);
  Play();
  // One stage is not enough: a text that starts from where its last animation left it would be off
  // only from the second stage on.
  for (int stage = 0; stage < 2; ++stage) {
    ASSERT_TRUE(CompleteStage());
    // A single step in, the text has barely begun to move, which is what the tolerance of 5 units
    // allows for.
    game.Step();
    EXPECT_NEAR(rect->anchoredPosition.y, home, 5.0f) << "stage " << stage;
    ASSERT_TRUE(PressWhenShown("NextButton"));
    ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 3.0f));
  }
}

TEST_F(IntegrityTest, TheTwoBonusTextsOfAnAreasEndAreStackedNotDrawnOverEachOther) {
  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  // The second text is the first-try bonus; without it there would be just one text and nothing to
  // compare.
  ASSERT_TRUE(logic.firstTry);
  game.RunFor(0.8f);
  std::vector<Rect> shown;
  const glm::vec2 screen = game.runtime().input().screenSize();
  for (SceneObject* text : Object("BonusTexts").children()) {
    if (RectTransform::IsShown(*text)) shown.push_back(RectTransform::CanvasRectOf(*text, screen));
  }
  ASSERT_EQ(shown.size(), 2u);
  // The lower of the two tops minus the higher of the two bottoms. Texts at 100 to 140 and 150 to
  // 190 give 140 - 150 = -10, a gap; at 100 to 140 and 130 to 170 they give 140 - 130 = 10, an
  // overlap. Edges that just touch give 0 and pass.
  const float overlap = std::min(shown[0].yMax(), shown[1].yMax()) - std::max(shown[0].y, shown[1].y);
  EXPECT_LE(overlap, 0.0f) << "the texts overlap by " << overlap << " canvas units";
}

// ---------------------------------------------------------------------------------------------------------
// The colour purchase.

TEST_F(IntegrityTest, TheColourIsBoughtOnlyWithTheCoinsForItAndChargedOncePerPurchase) {
  struct Case {
    int coins;
    bool upgradeFirst;
    int expectedCoins;
    int purchases;
  };
  for (const Case c : {Case{1250, true, 1150, 1}, Case{1300, false, 100, 1}}) {
    gs.SetCoins(c.coins);
    logic.OnBackButtonClick(false);
    game.Frames(2);
    const int bought = Count("Buy Shop Item");
    ASSERT_TRUE(PressWhenShown("ShopButton"));
    ASSERT_TRUE(PressWhenShown("ColorButton"));
    ASSERT_TRUE(game.RunUntil([&] { return FindButton("BuyColorButton")->IsFullyShown(); }, 2.0f));
    if (c.upgradeFirst) {
      // The card is covered by the open picker, so no tap reaches UPGRADE now; coins spent meanwhile in any
      // way must still be missing when BUY is judged.
      EXPECT_FALSE(game.Press("UpgradeButton"));
      Object("Shop").GetComponent<Shop>()->OnUpgradeButtonClick();
    }
    game.Press("BuyColorButton");
    game.Frames(3);  // 50 ms: a quick second tap
    game.Press("BuyColorButton");
    Object("Shop").GetComponent<Shop>()->OnBuyColorButtonClicked();  // however it is reached
    EXPECT_EQ(gs.coins(), c.expectedCoins) << c.coins;
    EXPECT_EQ(Count("Buy Shop Item") - bought, c.purchases) << c.coins;
  }
}

// Found by the monkey: a bonus text earned just before the back key floated over the menu for seconds.
TEST_F(IntegrityTest, NoCelebrationOfTheStageJustLeftStaysOverTheMenu) {
  Play();
  ASSERT_TRUE(CompleteStage());
  // Leaves in the middle of the celebration, while its texts are still on their way.
  game.RunFor(0.2f);
  game.Back();
  game.RunFor(0.5f);
  ASSERT_EQ(logic.state, GameLogic::MENU);
  EXPECT_FALSE(RectTransform::IsShown(Object("CongratsText")));
  for (SceneObject* text : Object("BonusTexts").children()) EXPECT_FALSE(RectTransform::IsShown(*text));
}

TEST_F(IntegrityTest, TheGiftPanelsButtonsWaitForThePanelToComeIn) {
  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(OpenGift());
  game.Frames(2);
  Button* collect = FindButton("CollectButton");
  ASSERT_NE(collect, nullptr);
  EXPECT_FALSE(collect->IsFullyShown()) << "the panel is still popping in";
  game.RunFor(0.3f);
  EXPECT_TRUE(collect->IsFullyShown());
}

// The back key closes the top-most thing on screen, and only that.
TEST_F(IntegrityTest, BackFoldsInTheSettingsAndClosesThePickerThenTheShopBeforeTheMenuActs) {
  game.RunFor(0.5f);
  // Read once the menu has settled, so a later "Show Menu" can come only from the back key
  // reaching the menu.
  const int menus = Count("Show Menu");
  ASSERT_TRUE(PressWhenShown("SettingsButton"));
  ASSERT_TRUE(game.RunUntil([&] { return FindButton("SoundToggle")->IsFullyShown(); }, 1.0f));
  game.Back();
  game.RunFor(0.5f);
  EXPECT_EQ(Animator("SettingsButton").currentState(), "Default") << "the fold-out went in";
  EXPECT_FALSE(RectTransform::IsShown(Object("SettingsPanel")));
  EXPECT_EQ(Count("Show Menu"), menus) << "the menu under it was left alone";

  ASSERT_TRUE(PressWhenShown("ShopButton"));
  ASSERT_TRUE(PressWhenShown("ColorButton"));
  game.RunFor(0.4f);
  // Picker, shop and menu now lie on top of each other. Each back may take away one layer, so the
  // shop is checked to be still there before the second press.
  game.Back();
  game.RunFor(0.4f);
  EXPECT_FALSE(RectTransform::IsShown(Object("ColorPicker"))) << "the picker closed first";
  EXPECT_TRUE(RectTransform::IsShown(Object("Shop")));
  game.Back();
  game.Frames(2);
  EXPECT_FALSE(RectTransform::IsShown(Object("Shop")));
  EXPECT_TRUE(RectTransform::IsShown(Object("Menu")));
  EXPECT_EQ(logic.state, GameLogic::MENU);
}

}  // namespace
}  // namespace isle

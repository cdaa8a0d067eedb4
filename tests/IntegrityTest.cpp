// Every press and every late callback acts once, and only in the state it belongs to.
#include "GameFixture.h"

#include "content/Constants.h"
#include "outside/Business.h"
#include "platform/Device.h"
#include "platform/LocalAnalyticsSink.h"
#include "platform/ui/Presence.h"
#include "services/Singleton.h"
#include "ui/RateUsDialog.h"

namespace isle {
namespace {

using test::GameFixture;

struct IntegrityTest : GameFixture {
  int Count(const std::string& event) {
    const auto& events = game.analytics().events();
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.name == event; }));
  }
  Button* FindButton(const char* name) { return game.runtime().Shared<UiSystem>().FindButton(name); }
  /// Plays from the menu through stage `stage` of area 0 and waits for "NEXT" (or the prompt) to settle.
  void CompleteFirstStage(bool withRatingPrompt = false) {
    Play();
    if (withRatingPrompt) Singleton::Get<Business>()->showRateUsDialog = true;
    ASSERT_TRUE(CompleteStage());
    ASSERT_EQ(logic.state, GameLogic::LEVEL_COMPLETED);
  }
};

TEST_F(IntegrityTest, NextPressedTwiceWithinItsHideMovesOnOnce) {
  CompleteFirstStage();
  ASSERT_TRUE(PressWhenShown("NextButton"));
  const int starts = Count("Start Level");
  game.Frames(3);  // 50 ms: the button is still shrinking
  EXPECT_FALSE(game.Press("NextButton")) << "a button takes no press once its hide has begun";
  logic.OnNextButtonClick();  // and the flow moves on only once, however it is asked
  game.RunFor(2.0f);
  EXPECT_EQ(Count("Start Level"), starts + 1);
  EXPECT_EQ(gs.currentStageIndex(), 1);
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
}

TEST_F(IntegrityTest, ButtonsInsideAPanelThatIsComingInOrGoingAreNotYetThereForTheEye) {
  CompleteFirstStage(true);
  ASSERT_TRUE(game.RunUntil([&] { return Animator("RateUsDialog").currentState() == "Shown"; }, 2.0f));
  game.Frames(3);
  Button* later = FindButton("LaterButton");
  ASSERT_NE(later, nullptr);
  // The prompt pops in over 0.25 s: its own scale is 1 at once, but the panel around it is still growing.
  EXPECT_EQ(later->sceneObject().localScale.x, 1.0f);
  EXPECT_FALSE(later->IsFullyShown());
  EXPECT_TRUE(later->CanClick()) << "a player may still hit it while it pops in";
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
  Object("RateUsDialog").GetComponent<RateUsDialog>()->OnRateButtonClick();  // however it is reached
  game.RunFor(2.0f);
  EXPECT_EQ(game.runtime().Shared<Device>().openedURLs().size(), 1u);
  EXPECT_EQ(Count("Game rated"), 1);
  EXPECT_EQ(Count("Start Level"), starts + 1);
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
}

TEST_F(IntegrityTest, TheBotPressesLaterOnceAndTheGameMovesOnOnce) {
  CompleteFirstStage(true);
  const int starts = Count("Start Level");
  for (int i = 0; i < 180; ++i) bot.Step();
  EXPECT_EQ(Count("Start Level"), starts + 1);
}

TEST_F(IntegrityTest, BackClosesTheRatingPromptFirstAndLeavesNothingOverTheMenu) {
  CompleteFirstStage(true);
  ASSERT_TRUE(game.RunUntil([&] { return Animator("RateUsDialog").currentState() == "Shown"; }, 2.0f));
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
  ASSERT_TRUE(PressWhenShown("CoinCounter"));
  game.RunFor(1.0f);
  EXPECT_EQ(logic.state, GameLogic::MENU);
  EXPECT_EQ(Animator("RateUsDialog").currentState(), "Hidden");
  Object("RateUsDialog").GetComponent<RateUsDialog>()->Close();
  game.RunFor(1.5f);
  EXPECT_EQ(logic.state, GameLogic::MENU) << "a late close of the prompt does not start the game behind the menu";
}

}  // namespace
}  // namespace isle

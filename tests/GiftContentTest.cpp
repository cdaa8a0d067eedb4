/*
 * Exercises the gift panel from being shown, through an optional rewarded ad, to paying out and
 * handing over to the game flow. The fixture builds a small scene on a test runtime, and the tests
 * press real buttons, step the game clock and then read labels, animator states, stored coins,
 * played sounds, vibration pulses and captured log lines. Two amounts are followed separately: the
 * stored coins, which change at the press, and the counter's text, which catches up in parts.
 * Timing checks sample just before and just after an expected moment, so they depend on stepping
 * the clock in small frames from a fixed start.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameServices.h"
#include "core/GameLogic.h"
#include "platform/foundation/Bind.h"
#include "platform/os/LogCapture.h"
#include "platform/services/HeadlessAdPresenter.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui/CoinsIndicator.h"
#include "ui/GiftContent.h"

namespace isle {
namespace {

// Compared with whole log lines in nNextCalls(), so it has to match the logged text exactly, or
// the hand-over counts as never having happened.
constexpr const char* INVALID_NEXT = "OnNextButtonClick() called while in an invalid state";
constexpr float FRAME = 1.0f / 120.0f;

/// The gift panel as the scene builds it: the panel with its controller, the amount and caption label pairs,
/// a multiply button with its own controller and a collect button, both wired as the scene wires them.
/// The game flow is a real GameLogic kept from starting: it stays in LOADING, where the next step it is
/// asked for only writes its log line, so the line tells when the panel handed over.
struct GiftContentTest : ::testing::Test {
  // Members are initialised in the order they are declared: the runtime comes first because the
  // services, the scene reference and every object below are made from it.
  test::TestRuntime t;
  test::GameServices services{t};
  Scene& scene = t.runtime.scene();

  SceneObject& game = scene.CreateObject("Game");
  GameLogic& gameLogic = game.AddComponent<GameLogic>();

  SceneObject& panel = scene.CreateObject("GiftContent");
  AnimationController& animator = panel.AddComponent<AnimationController>();
  GiftContent& gift = panel.AddComponent<GiftContent>();
  Label& text = scene.CreateObject("Amount", &panel).AddComponent<Label>();
  Label& textShadow = scene.CreateObject("AmountShadow", &panel).AddComponent<Label>();
  SceneObject& multiplyObject = scene.CreateObject("Multiply", &panel);
  AnimationController& multiplyAnimator = multiplyObject.AddComponent<AnimationController>();
  Button& multiplyButton = multiplyObject.AddComponent<Button>();
  SceneObject& collectObject = scene.CreateObject("Collect", &panel);
  Button& collectButton = collectObject.AddComponent<Button>();
  Label& caption = scene.CreateObject("Caption", &collectObject).AddComponent<Label>();
  Label& captionShadow = scene.CreateObject("CaptionShadow", &collectObject).AddComponent<Label>();
  SceneObject& counterObject = scene.CreateObject("CoinCounter");
  AnimationController& counterAnimator = counterObject.AddComponent<AnimationController>();
  CoinsIndicator& counter = counterObject.AddComponent<CoinsIndicator>();
  Label& counterText = scene.CreateObject("CoinsText", &counterObject).AddComponent<Label>();

  // Declared after the runtime whose log it reads, so it is also destroyed before it.
  LogCapture log{t.runtime.log()};
  int nTaken = 0;  ///< the flow's mark, each time asked for

  GiftContentTest() {
    // Has to come before the first frame is run below, otherwise the flow would start and no
    // longer answer with the log line that nNextCalls() counts.
    gameLogic.SetEnabled(false);
    for (const char* state : {"Hide", "Show", "Collect"}) animator.AddState(state);
    multiplyAnimator.AddState("Hide");
    multiplyAnimator.AddState("Show");
    gift.multiplyButtonAnimator = multiplyAnimator.handle<AnimationController>();
    gift.text = text.handle<Label>();
    gift.textShadow = textShadow.handle<Label>();
    gift.skipAdText = caption.handle<Label>();
    gift.skipAdTextShadow = captionShadow.handle<Label>();
    gift.onCollected = Bind(gameLogic.handle<GameLogic>(), &GameLogic::OnNextButtonClick);
    gift.onTaken = [this] { ++nTaken; };
    counterAnimator.AddState("Default");
    counterAnimator.AddState("Increase");
    counter.text = counterText.handle<Label>();
    gift.coinsIndicator = counter.handle<CoinsIndicator>();
    multiplyButton.onClick.AddListener([this] { gift.OnTripleButtonClick(); });
    collectButton.onClick.AddListener([this] { gift.OnSkipAdButtonClick(); });
    // Runs only after all references and listeners are set, so the components' first frame meets a
    // fully wired panel.
    t.Frames(1);
  }

  /// Steps small frames until `seconds` of game time have passed since `start`.
  void RunUntil(float start, float seconds) {
    while (t.runtime.clock().time() - start < seconds) t.runtime.Step(FRAME);
  }
  float Now() const { return t.runtime.clock().time(); }
  std::int32_t coins() const { return services.gs.coins(); }
  // Counts from the fixture's construction on, so a test that collects several times compares
  // against an earlier count.
  int nNextCalls() const {
    int n = 0;
    for (const std::string& line : log.lines()) n += line == INVALID_NEXT;
    return n;
  }
  /// Plays the rewarded ad to the end of its countdown, closes it and lets its reports arrive.
  void WatchAd() {
    // A failed ASSERT here leaves only this helper, not the test that called it. The countdown has
    // to finish before the close, since an ad closed early earns nothing.
    auto& presenter = services.ads.headlessPresenter();
    ASSERT_TRUE(presenter.showing());
    presenter.FinishCountdown();
    presenter.Close();
    services.Settle();
  }
};

TEST_F(GiftContentTest, ShowWithMultiplierWritesBothPairsAndOffersTheAdAfterAFifthOfASecond) {
  gift.Show(100, true);
  EXPECT_EQ(gift.amount, 100);
  for (const Label* label : {&text, &textShadow}) EXPECT_EQ(label->text, "+ 100  ");
  for (const Label* label : {&caption, &captionShadow}) EXPECT_EQ(label->text, "collect");
  EXPECT_EQ(animator.currentState(), "Show");
  EXPECT_EQ(multiplyAnimator.currentState(), "Hide");
  EXPECT_EQ(services.nPlayed("gift"), 1);

  const float start = Now();
  // With the overshoot this stops at 0.199 s at the latest, still short of the 0.2 s at which the
  // button is due. The next call measures from the same start, so the delays do not add up.
  RunUntil(start, 0.19f);
  EXPECT_EQ(multiplyAnimator.currentState(), "Hide");
  RunUntil(start, 0.21f);
  EXPECT_EQ(multiplyAnimator.currentState(), "Show");
}

TEST_F(GiftContentTest, ShowWithoutMultiplierNeverOffersTheAd) {
  gift.Show(2500, false);
  EXPECT_EQ(text.text, "+ 2500  ") << "plain decimal, no grouping";
  EXPECT_EQ(caption.text, "collect all");
  EXPECT_EQ(captionShadow.text, "collect all");
  // Five times the 0.2 s delay, so an offer that was merely late would be caught too.
  t.Run(1.0f);
  EXPECT_EQ(multiplyAnimator.currentState(), "Hide");
}

TEST_F(GiftContentTest, TheRewardedAdMakesTheGiftFiveTimesLarger) {
  ASSERT_TRUE(services.advertising.IsRewardedAdAvailable());
  gift.Show(100, true);
  // Waits past the 0.2 s delay, so the multiply button has been offered before it is pressed.
  t.Run(0.3f);
  ASSERT_TRUE(multiplyButton.Press());
  EXPECT_EQ(gift.amount, 100) << "nothing changes before the reward is earned";
  WatchAd();

  EXPECT_EQ(gift.amount, 500);
  for (const Label* label : {&text, &textShadow}) EXPECT_EQ(label->text, "+ 500  ");
  for (const Label* label : {&caption, &captionShadow}) EXPECT_EQ(label->text, "collect all");
  // One sound comes from Show and the second from the reward.
  EXPECT_EQ(services.nPlayed("gift"), 2);
  EXPECT_EQ(services.Events("Multiply gift reward").size(), 1u);
  // Longer than the offer delay, so a reward that started the offer again would be seen here.
  t.Run(0.5f);
  EXPECT_EQ(multiplyAnimator.currentState(), "Hide") << "the multiply button stays hidden";
}

TEST_F(GiftContentTest, AnAdClosedBeforeItsRewardLeavesThePanelAsItWas) {
  gift.Show(100, true);
  t.Run(0.3f);
  ASSERT_TRUE(multiplyButton.Press());
  // Closes without FinishCountdown(), which is the whole difference from WatchAd().
  services.ads.headlessPresenter().Close();
  services.Settle();
  EXPECT_EQ(gift.amount, 100);
  EXPECT_EQ(text.text, "+ 100  ");
  EXPECT_EQ(multiplyAnimator.currentState(), "Show");
  EXPECT_TRUE(services.Events("Multiply gift reward").empty());
}

TEST_F(GiftContentTest, WithoutALoadedAdTheMultiplyButtonDoesNothing) {
  // Loading must fail before the held ad is dropped and a new one requested, or the request would
  // simply bring another ad.
  services.ads.loadsSucceed = false;
  services.advertising.rewarded.reset();
  services.advertising.RequestRewardedAd();
  services.Settle();
  ASSERT_FALSE(services.advertising.IsRewardedAdAvailable());

  gift.Show(100, true);
  t.Run(0.3f);
  EXPECT_EQ(multiplyAnimator.currentState(), "Show") << "offered whether or not an ad is loaded";
  ASSERT_TRUE(multiplyButton.Press());
  services.Settle();
  EXPECT_FALSE(services.ads.headlessPresenter().showing());
  EXPECT_EQ(gift.amount, 100);
  EXPECT_EQ(text.text, "+ 100  ");
}

TEST_F(GiftContentTest, CollectPaysAtOnceThenShowsThreePartsWithAVibrationEachThenMovesOn) {
  const struct {
    // The first two parts are a third rounded down and the last takes the rest: 500 / 3 gives 166,
    // and 500 - 2 * 166 leaves 168. The parts therefore add up to the amount, even for 1.
    std::int32_t amount;
    std::int32_t parts[3];
  } cases[] = {{100, {33, 33, 34}}, {500, {166, 166, 168}}, {1, {0, 0, 1}}, {250, {83, 83, 84}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    services.gs.SetCoins(1000);
    // Gives the counter time to show the new balance, as its text follows the stored coins with a
    // delay of its own.
    t.Run(0.2f);
    ASSERT_EQ(counterText.text, "1,000");
    // The cases share one fixture, so pulses, clicks and hand-overs are judged by their growth
    // from here.
    const std::size_t pulsesBefore = services.pulses().size();
    const int nextBefore = nNextCalls();
    const int nClicksBefore = services.nPlayed("click");
    const int takenBefore = nTaken;
    gift.Show(c.amount, false);
    ASSERT_TRUE(collectButton.Press());
    const float start = Now();
    EXPECT_EQ(services.nPlayed("click"), nClicksBefore + 1);
    EXPECT_EQ(animator.currentState(), "Collect");
    // Stored whole at the press, with the flow's mark: a quit from here on has paid the gift once.
    EXPECT_EQ(coins(), 1000 + c.amount);
    EXPECT_EQ(nTaken, takenBefore + 1);

    // The counter shows the parts arrive. Each step: just before a moment nothing new has happened; just
    // after it (and the counter's own 0.1 s), one more part shows and one more pulse.
    const float moments[3] = {2.0f / 3.0f, 5.0f / 6.0f, 1.0f};
    std::int32_t shown = 1000;
    for (int i = 0; i < 3; ++i) {
      RunUntil(start, moments[i] - 0.02f);
      EXPECT_EQ(counterText.text, CoinsIndicator::FormatCoins(shown)) << "before part " << i;
      EXPECT_EQ(services.pulses().size(), pulsesBefore + static_cast<std::size_t>(i)) << "before part " << i;
      // Parts are 1/6 s apart, so the samples do not run into each other: part 0 is checked at
      // about 0.787 s and the "before part 1" check follows at about 0.813 s.
      RunUntil(start, moments[i] + CoinsIndicator::UPDATE_DELAY + 0.02f);
      shown += c.parts[i];
      EXPECT_EQ(counter.shownCoins(), shown) << "after part " << i;
      EXPECT_EQ(counterText.text, CoinsIndicator::FormatCoins(shown)) << "after part " << i;
      // A part of 0 still pulses: for a gift of 1 the counter stays at 1,000 twice while the pulse
      // count rises each time.
      EXPECT_EQ(services.pulses().size(), pulsesBefore + static_cast<std::size_t>(i) + 1) << "after part " << i;
      // The arriving parts change only the display. For a gift of 100 the counter goes 1,033,
      // 1,066, 1,100 while the stored coins stay at 1,100.
      EXPECT_EQ(coins(), 1000 + c.amount);
    }
    // Stops the test before back() is called on an empty list, which would be undefined.
    ASSERT_FALSE(services.pulses().empty());
    EXPECT_EQ(services.pulses().back(), Vibrator::TAP_MS);
    // Brackets the hand-over at 1.2 s after the press, 0.2 s after the last part sets off.
    RunUntil(start, 1.18f);
    EXPECT_EQ(nNextCalls(), nextBefore);
    RunUntil(start, 1.22f);
    EXPECT_EQ(nNextCalls(), nextBefore + 1);
    EXPECT_EQ(coins(), 1000 + c.amount);
  }
}

TEST_F(GiftContentTest, ASecondCollectPressPaysNothingMoreUntilThePanelShowsAgain) {
  gift.Show(100, true);
  ASSERT_TRUE(collectButton.Press());
  const float start = Now();
  // Falls between the first part at 0.667 s and the second at 0.833 s, so the second press lands
  // in the middle of the payout.
  RunUntil(start, 0.7f);
  ASSERT_TRUE(collectButton.Press());  // the scene's "Collect" state may still leave the button in reach
  // A payout wrongly begun by the second press would hand over at about 1.9 s, well within this
  // wait.
  RunUntil(start, 3.0f);
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(nTaken, 1);
  EXPECT_EQ(services.pulses().size(), 3u);
  EXPECT_EQ(nNextCalls(), 1);
  // The refused press is silent as well: the button takes it, but the panel plays no second click.
  EXPECT_EQ(services.nPlayed("click"), 1);

  gift.Show(40, false);  // the next gift's panel answers again
  ASSERT_TRUE(collectButton.Press());
  RunUntil(Now(), 1.5f);
  EXPECT_EQ(coins(), 140);
  EXPECT_EQ(nNextCalls(), 2);
}

TEST_F(GiftContentTest, CollectAfterMultiplyingPaysTheLargerAmount) {
  gift.Show(100, true);
  t.Run(0.3f);
  ASSERT_TRUE(multiplyButton.Press());
  WatchAd();
  ASSERT_TRUE(collectButton.Press());
  // Past the 1.2 s hand-over, so the total is read once the whole payout is over. It is 500, not
  // 600: the multiplied amount replaces the first one.
  RunUntil(Now(), 1.5f);
  EXPECT_EQ(coins(), 500);
}

TEST_F(GiftContentTest, HideTakesThePanelAndTheMultiplyButtonAway) {
  gift.Show(100, true);
  // Lets the multiply button appear first, since otherwise finding it in "Hide" would prove
  // nothing.
  t.Run(0.3f);
  gift.Hide();
  EXPECT_EQ(animator.currentState(), "Hide");
  EXPECT_EQ(multiplyAnimator.currentState(), "Hide");
}

}  // namespace
}  // namespace isle

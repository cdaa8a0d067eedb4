/*
 * Drives the on-screen counters through frames of simulated time and checks the text they write
 * and the animations they ask for. The tests add the animator states and connect the labels by
 * hand before the first frame, then change a value and read the label and the animator's history.
 * Several checks stop time just before and just after a delay ends, so the frame lengths and run
 * times belong together.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "GameServices.h"
#include "TestRuntime.h"
#include "platform/audio/AudioSource.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Label.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "ui/CoinsIndicator.h"
#include "ui/GoalBox.h"
#include "ui/LevelProgressController.h"
#include "ui/NumberDisplay.h"

namespace isle {
namespace {

using Verb = AnimationController::Verb;

/// The states a verb asked for, in order.
std::vector<std::string> Played(const AnimationController& animator) {
  // The history holds triggers as well, as the goal box test shows; only "play" entries name a
  // state.
  std::vector<std::string> states;
  for (const auto& verb : animator.history()) {
    if (verb.verb == "play") states.push_back(verb.name);
  }
  return states;
}

// --- Coin counter ---

/// The coin counter with its storage; `startCoins` are stored before the counter's first frame.
struct CoinsTest : ::testing::Test {
  // The runtime has to stay the first member: the references below point into its scene and are
  // set up in this order.
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
  GameStorage& gs = *test::GameServices::Build(scene).GetComponent<GameStorage>();
  SceneObject& object = scene.CreateObject("Coins");
  AnimationController& animator = object.AddComponent<AnimationController>();
  CoinsIndicator& coins = object.AddComponent<CoinsIndicator>();
  Label& label = scene.CreateObject("CoinsText", &object).AddComponent<Label>();

  // The label is connected before the first frame, and its placeholder text shows later whether
  // the counter has written anything.
  CoinsTest() {
    animator.AddState("Default");
    animator.AddState("Increase");
    coins.text = label.handle<Label>();
    label.text = "scene text";
  }
  // Writes the stored preference directly, ahead of the first frame, so the counter meets the
  // amount as one already there and not as a change.
  void Start(int startCoins) {
    t.runtime.prefs().SetInt("coins", startCoins);
    t.Frames(1);
  }
};

// The first change away from 0 is written without animation and uses up firstIncrease; the next
// one plays "Increase" and writes its text later.
TEST_F(CoinsTest, WithNoCoinsTheFirstChangeShowsAtOnceAndLaterOnesAnimate) {
  Start(0);
  t.Frames(5);
  EXPECT_EQ(label.text, "scene text");  // 0 is no change from the initial previous count
  EXPECT_TRUE(coins.firstIncrease);

  gs.SetCoins(50);
  t.Frames(1);
  EXPECT_EQ(label.text, "50");
  EXPECT_TRUE(Played(animator).empty());

  gs.SetCoins(1100);
  t.Frames(1);
  EXPECT_EQ(Played(animator), (std::vector<std::string>{"Increase"}));
  EXPECT_EQ(label.text, "50");  // the new count follows 0.1 s later
  // 0.05 s stays inside the 0.1 s delay; the further 0.07 s makes 0.12 s and passes it.
  t.Run(0.05f);
  EXPECT_EQ(label.text, "50");
  t.Run(0.07f);
  EXPECT_EQ(label.text, "1,100");
  EXPECT_EQ(Played(animator).size(), 1u);  // no change, no more animation
}

// The 1500 found at the start counts as the first change, so the next one animates even though the
// amount falls. The same "Increase" state serves both directions.
TEST_F(CoinsTest, CoinsFoundAtStartAreWrittenAtOnceAndAPurchaseAnimatesLikeAGain) {
  Start(1500);
  EXPECT_EQ(label.text, "1,500");
  EXPECT_TRUE(Played(animator).empty());

  gs.SetCoins(1400);  // a purchase
  t.Frames(1);
  EXPECT_EQ(Played(animator), (std::vector<std::string>{"Increase"}));
  t.Run(0.2f);
  EXPECT_EQ(label.text, "1,400");
}

// The changes come on consecutive frames, well inside the 0.1 s delay, so a new one arrives while
// earlier texts are still due. After 0.2 s all of them have passed and the last amount must stand.
TEST_F(CoinsTest, QuickChangesEachAnimateAndTheLabelEndsOnTheLatest) {
  Start(1500);
  for (int c : {1550, 1600, 1650}) {
    gs.SetCoins(c);
    t.Frames(1);
  }
  EXPECT_EQ(Played(animator).size(), 3u);
  t.Run(0.2f);
  EXPECT_EQ(label.text, "1,650");
}

TEST(CoinsFormatTest, GroupsThousands) {
  // The sign is no digit: -999 gets no comma. INT32_MIN has no positive counterpart in 32 bits, so
  // a formatter that simply negates its input would overflow there.
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1500, "1,500"},
      {999999, "999,999"},
      {1234567, "1,234,567"},
      {-2000, "-2,000"},
      {-999, "-999"},
      {INT32_MAX, "2,147,483,647"},
      {INT32_MIN, "-2,147,483,648"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(CoinsIndicator::FormatCoins(value), text) << value;
}

// --- Goal box ---

TEST(GoalBoxTest, WritesCurrentSlashGoalAndBumpsOnlyFromOne) {
  test::TestRuntime t;
  SceneObject& object = t.runtime.scene().CreateObject("Goal");
  auto& animator = object.AddComponent<AnimationController>();
  animator.AddState("Hidden");
  animator.AddBool("Visible");
  animator.AddTrigger("Increase");
  auto& goal = object.AddComponent<GoalBox>();
  auto& label = t.runtime.scene().CreateObject("GoalText", &object).AddComponent<Label>();
  goal.goalStatusText = label.handle<Label>();
  t.Frames(1);
  // The test never sets this field; the box has found the animator on its own object by the end of
  // the first frame.
  ASSERT_EQ(goal.animator, &animator);

  // A progress of 0 writes the text but fires no trigger. The later comparison covers the whole
  // history, so it also proves that 1 fires exactly one.
  goal.SetProgress(0, 5);
  EXPECT_EQ(label.text, "0 / 5");
  EXPECT_TRUE(animator.history().empty());
  goal.SetProgress(1, 5);
  EXPECT_EQ(label.text, "1 / 5");
  EXPECT_EQ(animator.history(), (std::vector<Verb>{{"trigger", "Increase", {}}}));

  goal.SetVisible(true);
  EXPECT_TRUE(goal.visible());
  EXPECT_TRUE(animator.GetBool("Visible"));
  goal.SetVisible(false);
  EXPECT_FALSE(goal.visible());
}

// --- Progress bar ---

TEST(LevelProgressTest, StatesNumbersAndScale) {
  test::TestRuntime t;
  SceneObject& object = t.runtime.scene().CreateObject("Progress");
  auto& animator = object.AddComponent<AnimationController>();
  animator.AddState("Part0");
  // Parts 1 to 3 each need a plain and a "-loop" state, while Part0 has just the plain one.
  for (int n = 1; n <= 3; ++n) {
    animator.AddState("Part" + std::to_string(n));
    animator.AddState("Part" + std::to_string(n) + "-loop");
  }
  animator.AddTrigger("Reset");
  auto& bar = object.AddComponent<LevelProgressController>();
  auto& current = t.runtime.scene().CreateObject("Current", &object).AddComponent<Label>();
  auto& next = t.runtime.scene().CreateObject("Next", &object).AddComponent<Label>();
  bar.initialLevelText = current.handle<Label>();
  bar.nextLevelText = next.handle<Label>();
  t.Frames(1);
  EXPECT_EQ(animator.currentState(), "Part0");  // empty until the game says otherwise

  // Clearing the history leaves out what the start played. SetProgress goes straight to the
  // "-loop" state of a part and TransitionProgress to the plain one; for 0 both play Part0.
  animator.ClearHistory();
  bar.SetProgress(3);
  EXPECT_EQ(animator.currentState(), "Part3-loop");
  bar.SetProgress(0);
  bar.TransitionProgress(1);
  bar.TransitionProgress(0);
  bar.SetProgress(2);
  EXPECT_EQ(Played(animator), (std::vector<std::string>{"Part3-loop", "Part0", "Part1", "Part0", "Part2-loop"}));

  bar.SetInitialLevel(3);
  EXPECT_EQ(current.text, "3");
  EXPECT_EQ(next.text, "4");

  // The bar is shown and hidden through its scale, and its full size is 0.7, not 1.
  bar.SetVisible(true);
  EXPECT_EQ(object.localScale, glm::vec3(0.7f));
  bar.SetVisible(false);
  EXPECT_EQ(object.localScale, glm::vec3(0.0f));

  animator.ClearHistory();
  bar.Reset();
  EXPECT_EQ(animator.history(), (std::vector<Verb>{{"trigger", "Reset", {}}}));
}

// --- Number display ---

struct NumberDisplayTest : ::testing::Test {
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
  SceneObject& object = scene.CreateObject("Number");
  NumberDisplay& display = object.AddComponent<NumberDisplay>();
  SceneObject& textObject = scene.CreateObject("Text", &object);
  Label& text = textObject.AddComponent<Label>();
  SceneObject& animObject = scene.CreateObject("AnimText", &object);
  Label& animText = animObject.AddComponent<Label>();

  // The text's position is where the floating copy starts, and the uneven colour lets the tests
  // see that fading changes alpha and leaves the rest alone.
  NumberDisplayTest() {
    display.text = text.handle<Label>();
    display.animText = animText.handle<Label>();
    textObject.SetPosition({1, 2, 0});
    animText.color = {0.2f, 0.4f, 0.6f, 1.0f};
    t.Frames(1);
  }
  /// Steps frames of `frame` seconds for `seconds`, writing down each new text.
  std::vector<std::string> Watch(float seconds, float frame) {
    // The list starts with the text already showing and grows only on a change. Two changes within
    // one frame would be seen as one, so `frame` has to be shorter than the wait between units.
    std::vector<std::string> shown{text.text};
    // Adding 0.5 rounds to the nearest count, so a float quotient just under a whole number does
    // not lose a frame.
    const int frames = static_cast<int>(seconds / frame + 0.5f);
    for (int i = 0; i < frames; ++i) {
      t.runtime.Step(frame);
      if (text.text != shown.back()) shown.push_back(text.text);
    }
    return shown;
  }
};

TEST_F(NumberDisplayTest, SetValueShowsAtOnceAndHidesTheFloatingCopy) {
  display.SetValue(42);
  EXPECT_EQ(display.value, 42);
  EXPECT_EQ(text.text, "42");
  EXPECT_EQ(animText.color, (Color{0.2f, 0.4f, 0.6f, 0.0f}));
}

// Three units over 3 s would be 1 s each, but the wait is capped at 0.4 s: 1 shows at once, 2
// after 0.4 s and 3 after 0.8 s.
TEST_F(NumberDisplayTest, ASmallDifferenceCountsAtMostOneUnitPerFourTenths) {
  display.SetValue(0);
  display.SetValueAndAnimate(3, 3.0f);
  // The first unit goes at once, the copy of the old value starting to float up from the text.
  EXPECT_EQ(text.text, "1");
  EXPECT_EQ(animText.text, "0");
  // Halfway through a unit the copy is half faded and has risen about 0.3 from the text's y of 2,
  // with x and red unchanged.
  t.Run(0.2f, 0.01f);
  EXPECT_NEAR(animText.color.a, 0.5f, 0.03f);
  EXPECT_NEAR(animObject.position().y, 2.3f, 0.02f);
  EXPECT_FLOAT_EQ(animObject.position().x, 1.0f);
  EXPECT_FLOAT_EQ(animText.color.r, 0.2f);
  t.Run(0.15f, 0.01f);
  EXPECT_EQ(text.text, "1");  // 0.35 s: still the first unit
  // The runs now add up to 0.45 s, just past the first wait; the next 0.4 s passes the second at
  // 0.8 s.
  t.Run(0.1f, 0.01f);
  EXPECT_EQ(text.text, "2");
  EXPECT_EQ(animText.text, "1");
  t.Run(0.4f, 0.01f);
  EXPECT_EQ(text.text, "3");
  EXPECT_EQ(display.value, 3);
  t.Run(1.0f, 0.01f);
  EXPECT_EQ(text.text, "3");
  EXPECT_EQ(animText.text, "2");
  EXPECT_NEAR(animText.color.a, 0.0f, 1e-6f);  // the last copy faded out
}

TEST_F(NumberDisplayTest, ALargeDifferenceTakesOneStepPerUnitWithinTheDuration) {
  display.SetValue(0);
  display.SetValueAndAnimate(100, 2.0f);
  // 0.02 s a unit; with 200 frames a second every wait ends within a frame of its time.
  const std::vector<std::string> shown = Watch(2.2f, 0.005f);
  // The call has already put "1" in the text before watching starts, so entry i holds i + 1 and
  // the 100 units give 100 entries.
  ASSERT_EQ(shown.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(shown[static_cast<std::size_t>(i)], std::to_string(i + 1));
  EXPECT_EQ(display.value, 100);

  // Counting down works the same way.
  display.SetValueAndAnimate(97, 10.0f);
  // 10 s for three units is capped as well: 99 at once, 98 after 0.4 s and 97 after 0.8 s, all
  // within the 1.5 s watched.
  EXPECT_EQ(Watch(1.5f, 0.01f), (std::vector<std::string>{"99", "98", "97"}));
}

// An unchanged tween count and the untouched "scene" text show that no floating copy was started.
TEST_F(NumberDisplayTest, AnimatingToTheCurrentValueDoesNothing) {
  display.SetValue(5);
  animText.text = "scene";
  const std::size_t running = t.runtime.tweener().runningCount();
  display.SetValueAndAnimate(5, 1.0f);
  EXPECT_EQ(t.runtime.tweener().runningCount(), running);
  t.Run(1.0f);
  EXPECT_EQ(text.text, "5");
  EXPECT_EQ(animText.text, "scene");
  EXPECT_EQ(display.value, 5);
}

}  // namespace
}  // namespace isle

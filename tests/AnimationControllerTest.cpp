#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "TestRuntime.h"
#include "platform/os/LogCapture.h"
#include "platform/ui/AnimationController.h"

namespace isle {

void PrintTo(const AnimationController::Verb& verb, std::ostream* out) {
  *out << "{" << verb.verb << ", " << verb.name;
  if (verb.value) *out << ", " << (*verb.value ? "true" : "false");
  *out << "}";
}

namespace {

using Verb = AnimationController::Verb;

/// The restart button as the scene authors it: hidden until flag "Show", a blink on trigger "Blink" that
/// returns to shown after half a second, and back to hidden from anywhere once "Show" is cleared.
struct AnimationControllerTest : ::testing::Test {
  AnimationControllerTest() {
    c.AddState("Hidden");
    c.AddState("Shown");
    c.AddState("Blink");
    c.AddBool("Show");
    c.AddTrigger("Blink");
    EXPECT_TRUE(c.AddTransition({.from = "", .to = "Hidden", .flag = "Show", .flagValue = false}));
    EXPECT_TRUE(c.AddTransition({.from = "Hidden", .to = "Shown", .flag = "Show", .flagValue = true}));
    EXPECT_TRUE(c.AddTransition({.from = "Shown", .to = "Blink", .trigger = "Blink"}));
    EXPECT_TRUE(c.AddTransition({.from = "Blink", .to = "Shown", .afterSeconds = 0.5f}));
    c.animateState = [this](const std::string& state, float time) { poses.emplace_back(state, time); };
  }

  test::TestRuntime t;
  SceneObject& parent = t.runtime.scene().CreateObject("Canvas");
  SceneObject& button = t.runtime.scene().CreateObject("RestartButton", &parent);
  AnimationController& c = button.AddComponent<AnimationController>();
  std::vector<std::pair<std::string, float>> poses;
};

TEST_F(AnimationControllerTest, EveryVerbIsRecordedInOrderUnknownNamesIncludedWithALogLine) {
  LogCapture log(t.runtime.log());
  c.PlayState("Shown");
  c.SetBool("Show", true);
  c.SetTrigger("Blink");
  c.ResetTrigger("Blink");
  c.PlayState("Hide");  // the overlay's name, not this button's
  c.SetBool("Visible", true);

  EXPECT_EQ(c.history(), (std::vector<Verb>{{"play", "Shown"},
                                            {"bool", "Show", true},
                                            {"trigger", "Blink"},
                                            {"resetTrigger", "Blink"},
                                            {"play", "Hide"},
                                            {"bool", "Visible", true}}));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"AnimationController on \"RestartButton\": no state \"Hide\"",
                                                   "AnimationController on \"RestartButton\": no flag \"Visible\""}));
  EXPECT_EQ(c.currentState(), "Blink");  // the unknown names changed nothing
  EXPECT_FALSE(c.GetBool("Visible"));

  c.ClearHistory();
  EXPECT_TRUE(c.history().empty());
}

TEST_F(AnimationControllerTest, FlagsMoveTheStateAsSoonAsTheyAreSet) {
  EXPECT_EQ(c.currentState(), "Hidden");  // the first state authored
  c.SetBool("Show", true);
  EXPECT_EQ(c.currentState(), "Shown");
  EXPECT_TRUE(c.GetBool("Show"));

  // A flag that keeps holding never re-enters its state: time in the state keeps running.
  t.Frames(30);
  EXPECT_EQ(c.currentState(), "Shown");
  EXPECT_NEAR(c.timeInState(), 0.5f, 1e-4f);

  c.SetBool("Show", false);
  EXPECT_EQ(c.currentState(), "Hidden");
  EXPECT_EQ(c.timeInState(), 0.0f);
}

TEST_F(AnimationControllerTest, ATriggerIsConsumedByTheOneTransitionItFires) {
  c.SetBool("Show", true);
  c.SetTrigger("Blink");
  EXPECT_EQ(c.currentState(), "Blink");
  EXPECT_FALSE(c.IsTriggerSet("Blink"));

  t.Run(0.6f);  // the blink ends after half a second and does not fire again
  EXPECT_EQ(c.currentState(), "Shown");
  t.Run(1.0f);
  EXPECT_EQ(c.currentState(), "Shown");
}

TEST_F(AnimationControllerTest, ATriggerNoTransitionCanUseWaitsUntilOneCanOrItIsReset) {
  c.SetTrigger("Blink");  // while hidden nothing leaves on "Blink"
  t.Frames(5);
  EXPECT_EQ(c.currentState(), "Hidden");
  EXPECT_TRUE(c.IsTriggerSet("Blink"));

  c.SetBool("Show", true);  // at most one transition per look: Hidden → Shown now, the blink next frame
  EXPECT_EQ(c.currentState(), "Shown");
  t.Frames(1);
  EXPECT_EQ(c.currentState(), "Blink");
  EXPECT_FALSE(c.IsTriggerSet("Blink"));

  c.SetBool("Show", false);
  c.SetTrigger("Blink");
  c.ResetTrigger("Blink");
  c.SetBool("Show", true);
  t.Frames(2);
  EXPECT_EQ(c.currentState(), "Shown");
}

TEST_F(AnimationControllerTest, PlayStateJumpsAtOnceAndTheCurrentStateAskedAgainCarriesOn) {
  c.SetBool("Show", true);
  c.PlayState("Blink");
  EXPECT_EQ(c.currentState(), "Blink");
  t.Run(0.25f);
  c.PlayState("Blink");
  EXPECT_NEAR(c.timeInState(), 0.25f, 1e-4f);  // a panel shown twice must not pop in twice
  t.Run(0.5f);
  EXPECT_EQ(c.currentState(), "Shown");
}

TEST_F(AnimationControllerTest, TheClipHookPosesEachStateOnEntryAndEveryFrame) {
  t.Frames(2);
  c.SetBool("Show", true);
  t.Frames(2);
  ASSERT_EQ(poses.size(), 6u);
  EXPECT_EQ(poses[0], (std::pair<std::string, float>{"Hidden", 0.0f}));  // as the controller comes alive
  EXPECT_EQ(poses[1].first, "Hidden");
  EXPECT_EQ(poses[3], (std::pair<std::string, float>{"Shown", 0.0f}));
  EXPECT_EQ(poses[5].first, "Shown");
  EXPECT_NEAR(poses[5].second, 2.0f / 60.0f, 1e-5f);
}

struct SwitchedOff {
  const char* name;
  std::function<void(AnimationControllerTest&, bool)> setLive;
};

TEST_F(AnimationControllerTest, AControllerThatIsNotLiveKeepsItsVerbsAndActsOnThemWhenLiveAgain) {
  const std::vector<SwitchedOff> ways = {
      {"disabled", [](AnimationControllerTest& f, bool live) { f.c.SetEnabled(live); }},
      {"inactive parent", [](AnimationControllerTest& f, bool live) { f.parent.SetActive(live); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    c.SetBool("Show", false);
    t.Frames(1);
    ASSERT_EQ(c.currentState(), "Hidden");

    way.setLive(*this, false);
    c.SetBool("Show", true);
    c.SetTrigger("Blink");
    c.PlayState("Shown");
    t.Run(1.0f);
    EXPECT_EQ(c.currentState(), "Hidden");
    EXPECT_TRUE(c.GetBool("Show"));
    EXPECT_TRUE(c.IsTriggerSet("Blink"));
    EXPECT_EQ(c.history().back(), (Verb{"play", "Shown"}));

    // Live again: the state asked for first, then the transitions it allows.
    way.setLive(*this, true);
    EXPECT_EQ(c.currentState(), "Blink");
    EXPECT_FALSE(c.IsTriggerSet("Blink"));
  }
}

TEST_F(AnimationControllerTest, AGiftKeptStillUntilOpenedPlaysOpenOnceEnabled) {
  // The stack scene disables a fresh copy's controller and later enables it and plays "Open" at once.
  AnimationController& gift = t.runtime.scene().CreateObject("Gift").AddComponent<AnimationController>();
  gift.AddState("Closed");
  gift.AddState("Open");
  t.Frames(1);
  gift.SetEnabled(false);
  t.Frames(3);
  gift.SetEnabled(true);
  gift.PlayState("Open");
  EXPECT_EQ(gift.currentState(), "Open");
}

TEST_F(AnimationControllerTest, TransitionsNamingUnknownThingsOrWithoutAConditionAreRefused) {
  LogCapture log(t.runtime.log());
  EXPECT_FALSE(c.AddTransition({.from = "Gone", .to = "Shown", .flag = "Show"}));
  EXPECT_FALSE(c.AddTransition({.to = "Gone", .flag = "Show"}));
  EXPECT_FALSE(c.AddTransition({.to = "Shown", .flag = "Visible"}));
  EXPECT_FALSE(c.AddTransition({.to = "Shown", .trigger = "Bump"}));
  EXPECT_FALSE(c.AddTransition({.from = "Hidden", .to = "Shown"}));
  EXPECT_EQ(log.lines().size(), 5u);
  t.Frames(3);
  EXPECT_EQ(c.currentState(), "Hidden");
}

TEST_F(AnimationControllerTest, TheHistoryKeepsTheLatestVerbsOnly) {
  for (std::size_t i = 0; i < AnimationController::HISTORY_LIMIT + 10; ++i) c.SetBool("Show", i % 2 == 0);
  ASSERT_EQ(c.history().size(), AnimationController::HISTORY_LIMIT);
  EXPECT_EQ(c.history().back(), (Verb{"bool", "Show", (AnimationController::HISTORY_LIMIT + 9) % 2 == 0}));
}

}  // namespace
}  // namespace isle

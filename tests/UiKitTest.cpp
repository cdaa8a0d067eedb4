/*
 * Checks the helpers that build widgets, on a bare scene with no game around it. Animators get
 * their states and ready-made transitions from the kit, then flags and triggers are set and the
 * resulting state is read. The text pair is judged by the children it adds to its parent.
 */
#include <gtest/gtest.h>

#include "TestRuntime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Label.h"
#include "scene/ui/UiKit.h"

namespace isle {
namespace {

struct UiKitTest : ::testing::Test {
  test::TestRuntime t;
  UiKit ui{t.runtime.scene()};
  SceneObject& root = t.runtime.scene().CreateObject("Root");
  SceneObject& widget = t.runtime.scene().CreateObject("Widget", &root);
};

TEST_F(UiKitTest, AVisibilityFlagShowsFromHiddenAndHidesFromAnyStateEvenMidPulse) {
  AnimationController& animator = ui.Animator(widget, {"Hidden", "Shown", "Pulse"});
  UiKit::VisibilityFlag(animator, "Visible");
  animator.AddTrigger("Beat");
  animator.AddTransition({.from = "Shown", .to = "Pulse", .trigger = "Beat"});
  t.Frames(1);
  // The animator starts in the first state of the list it was given.
  EXPECT_EQ(animator.currentState(), "Hidden");
  animator.SetBool("Visible", true);
  // No frame is stepped from here on: setting a flag or a trigger moves the animator within the
  // call.
  EXPECT_EQ(animator.currentState(), "Shown");
  animator.SetTrigger("Beat");
  EXPECT_EQ(animator.currentState(), "Pulse");
  animator.SetBool("Visible", false);
  EXPECT_EQ(animator.currentState(), "Hidden") << "a widget hidden while it pulses goes at once";
  animator.SetBool("Visible", true);
  EXPECT_EQ(animator.currentState(), "Shown");
}

TEST_F(UiKitTest, ShowAndHideTriggersPlayTheirStatesFromAnyState) {
  AnimationController& animator = ui.Animator(widget, {"Hidden", "Shown", "Other"});
  UiKit::ShowTrigger(animator);
  UiKit::HideTrigger(animator);
  t.Frames(1);
  animator.PlayState("Other");
  animator.SetTrigger("Show");
  EXPECT_EQ(animator.currentState(), "Shown");
  animator.PlayState("Other");
  animator.SetTrigger("Hide");
  EXPECT_EQ(animator.currentState(), "Hidden");
  // A trigger that stayed set could hide the widget again as soon as it was next shown.
  EXPECT_FALSE(animator.IsTriggerSet("Hide")) << "taking the transition consumes the trigger";
}

TEST_F(UiKitTest, ATextPairMakesTheShadowFirstSoItIsDrawnUnderAndLower) {
  auto [main, shadow] = ui.TextPair("Title", root, {0.5f, 0.5f}, {0.0f, 100.0f}, {400.0f, 80.0f}, "HI", 50.0f);
  const auto& children = root.children();
  // The order of children is what puts the shadow beneath the text, so the shadow has to be
  // created first.
  ASSERT_EQ(children.size(), 3u);  // the widget, then the shadow, then the text
  EXPECT_EQ(children[1]->name(), "TitleShadow");
  EXPECT_EQ(children[2]->name(), "Title");
  EXPECT_EQ(main->text, "HI");
  EXPECT_EQ(shadow->text, "HI");
  EXPECT_EQ(shadow->color, UiKit::SHADOW);
}

}  // namespace
}  // namespace isle

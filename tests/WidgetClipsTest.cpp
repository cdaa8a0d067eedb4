/*
 * Plays animator states and checks the scale or alpha that the bound WidgetClips leave behind.
 * Each test registers states, binds clips to them and runs a frame before the first PlayState,
 * then advances the run before comparing values.
 */
#include <gtest/gtest.h>

#include "TestRuntime.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Image.h"
#include "scene/WidgetClips.h"

namespace isle {
namespace {

// Declaration order matters: the widget is created in the runtime's scene and the animator is
// added to the widget.
struct WidgetClipsTest : ::testing::Test {
  test::TestRuntime t;
  SceneObject& widget = t.runtime.scene().CreateObject("widget");
  AnimationController& animator = widget.AddComponent<AnimationController>();
};

TEST_F(WidgetClipsTest, PopInOutEndsExactlyShownOrHidden) {
  animator.AddState("Hidden");
  animator.AddState("Shown");
  animator.AddState("Blink");
  widget.localScale = glm::vec3(0.0f);
  WidgetClips::PopWithPulse(animator, widget, {"Shown"}, {"Blink"});
  t.Frames(1);
  animator.PlayState("Shown");
  t.Frames(3);
  EXPECT_GT(widget.localScale.x, 0.0f);  // on its way in
  t.Run(0.5f);
  EXPECT_EQ(widget.localScale, glm::vec3(1.0f));
  animator.PlayState("Blink");
  t.Run(0.6f);
  EXPECT_EQ(widget.localScale, glm::vec3(1.0f));  // a pulse comes back to rest
  // Hidden is in neither list, yet playing it must bring the scale back to zero.
  animator.PlayState("Hidden");
  t.Run(0.3f);
  EXPECT_EQ(widget.localScale, glm::vec3(0.0f));
}

TEST_F(WidgetClipsTest, FadeAndProgressBarEndOnTheirValues) {
  auto& image = widget.AddComponent<Image>();
  image.color.a = 0.0f;
  for (const char* s : {"Hidden", "Show"}) animator.AddState(s);
  // 0.45 is the alpha to end on, not a duration.
  WidgetClips::Fade(animator, image, {"Show"}, 0.45f);
  t.Frames(1);
  animator.PlayState("Show");
  t.Run(0.5f);
  EXPECT_FLOAT_EQ(image.color.a, 0.45f);

  SceneObject& bar = t.runtime.scene().CreateObject("bar");
  auto& progress = bar.AddComponent<AnimationController>();
  for (const char* s : {"Part0", "Part1", "Part2", "Part2-loop"}) progress.AddState(s);
  std::vector<SceneObject*> fills;
  for (int i = 0; i < 3; ++i) fills.push_back(&t.runtime.scene().CreateObject("fill", &bar));
  WidgetClips::ProgressBar(progress, fills);
  t.Frames(1);
  progress.PlayState("Part2");
  t.Run(1.0f);
  // Part2 means two full parts: fills 0 and 1 reach 1, fill 2 stays at 0.
  EXPECT_EQ(fills[0]->localScale.x, 1.0f);
  EXPECT_EQ(fills[1]->localScale.x, 1.0f);
  EXPECT_EQ(fills[2]->localScale.x, 0.0f);
  progress.PlayState("Part0");
  // A single frame must be enough for Part0 to empty the first fill.
  t.Frames(1);
  EXPECT_EQ(fills[0]->localScale.x, 0.0f);
}

}  // namespace
}  // namespace isle

/*
 * Checks how timed animations deliver values, complete, replace one another by key and end with
 * their object, then checks the easing curves and a turn between two rotations. A fixture test
 * starts animations on one scene object, steps the runtime by frames or seconds, and compares what
 * the callbacks recorded in its locals. Those locals are captured by reference, so they have to
 * live until the stepping is over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestRuntime.h"

namespace isle {
namespace {

struct TweenerTest : ::testing::Test {
  // Declared first because the two references below are initialised from it, and members are
  // initialised in order of declaration.
  test::TestRuntime t;
  Tweener& tweener = t.runtime.tweener();
  SceneObject& object = t.runtime.scene().CreateObject("animated");
};

TEST_F(TweenerTest, LastStepDeliversTheEndValueExactlyThenCompletes) {
  std::vector<float> values;
  int completions = 0;
  // 0.1 s over frames of 1/60 s never lands on t = 1 exactly.
  tweener.Animate(
      object, 0.3f, 0.7f, 0.1f, Ease::SINE_IN, [&](const float& v) { values.push_back(v); }, [&] { ++completions; });
  // Ten frames cover about 0.167 s, past the 0.1 s duration; the animation itself spans six of
  // them, hence the six values asked for below.
  t.Frames(10);
  ASSERT_GE(values.size(), 6u);
  EXPECT_EQ(values.back(), 0.7f);
  EXPECT_EQ(completions, 1);
  for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]);
}

TEST_F(TweenerTest, ZeroDurationDeliversOnTheFirstStep) {
  glm::vec3 seen{-1.0f};
  bool completed = false;
  tweener.Animate(
      object, glm::vec3(0), glm::vec3(1, 2, 3), 0.0f, Ease::SINE_IN_OUT, [&](const glm::vec3& v) { seen = v; },
      [&] { completed = true; });
  t.Frames(1);
  EXPECT_EQ(seen, glm::vec3(1, 2, 3));
  EXPECT_TRUE(completed);
  EXPECT_EQ(tweener.runningCount(), 0u);
}

TEST_F(TweenerTest, SameKeyStopsTheRunningOneWhereItStandsWithoutItsCompletion) {
  float first = 0.0f, second = 0.0f;
  bool firstCompleted = false;
  tweener.Animate(
      object, 0.0f, 1.0f, 1.0f, Ease::LINEAR, [&](const float& v) { first = v; }, [&] { firstCompleted = true; },
      "pos");
  t.Run(0.5f);
  const float stoppedAt = first;
  // The tolerance is a little more than one frame's change, 1/60 or about 0.017.
  EXPECT_NEAR(stoppedAt, 0.5f, 0.02f);
  tweener.Animate(
      object, stoppedAt, 2.0f, 0.5f, Ease::LINEAR, [&](const float& v) { second = v; }, {}, "pos");
  t.Run(1.0f);
  EXPECT_EQ(first, stoppedAt);
  EXPECT_FALSE(firstCompleted);
  EXPECT_EQ(second, 2.0f);
}

TEST_F(TweenerTest, UnkeyedAnimationsAndDifferentKeysRunSideBySide) {
  int a = 0, b = 0, c = 0;
  tweener.Animate(object, 0.0f, 1.0f, 0.2f, Ease::LINEAR, {}, [&] { ++a; });
  tweener.Animate(object, 0.0f, 1.0f, 0.2f, Ease::LINEAR, {}, [&] { ++b; });
  // With one completion per animation, the sum reaches 3 only if none of the three stopped
  // another.
  tweener.Animate(
      object, 0.0f, 1.0f, 0.2f, Ease::LINEAR, {}, [&] { ++c; }, TweenKey::Of(this));
  t.Run(0.5f);
  EXPECT_EQ(a + b + c, 3);
}

TEST_F(TweenerTest, EndsWithItsObjectAndAdvancesOnGameTime) {
  float value = 0.0f;
  tweener.Animate(object, 0.0f, 1.0f, 1.0f, Ease::LINEAR, [&](const float& v) { value = v; });
  t.runtime.clock().SetTimeScale(0.5f);
  t.Run(1.0f);
  EXPECT_NEAR(value, 0.5f, 0.02f);
  t.runtime.scene().Destroy(object);
  // These 2 s are worth 1 s of game time, more than the 0.5 s left, so an animation still alive
  // would have reached 1.
  t.Run(2.0f);
  EXPECT_NEAR(value, 0.5f, 0.02f);
  EXPECT_EQ(tweener.runningCount(), 0u);
}

TEST_F(TweenerTest, CompletionMayStartTheNextAnimationOfALoop) {
  int rounds = 0;
  // Captures itself by reference so that it can be passed on. Completions 1 and 2 start another
  // round, completion 3 does not.
  std::function<void()> again = [&] {
    if (++rounds < 3) tweener.Animate(object, 0.0f, 1.0f, 0.1f, Ease::LINEAR, {}, again, "loop");
  };
  tweener.Animate(object, 0.0f, 1.0f, 0.1f, Ease::LINEAR, {}, again, "loop");
  t.Run(1.0f);
  EXPECT_EQ(rounds, 3);
}

TEST(EasingTest, EveryCurveRunsFromZeroToOneAndHasItsShape) {
  for (Ease e : {Ease::LINEAR, Ease::SINE_IN, Ease::SINE_OUT, Ease::SINE_IN_OUT, Ease::QUAD_IN_OUT}) {
    EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-6f);
  }
  EXPECT_LT(Evaluate(Ease::SINE_IN, 0.5f), 0.5f);
  EXPECT_GT(Evaluate(Ease::SINE_OUT, 0.5f), 0.5f);
  EXPECT_NEAR(Evaluate(Ease::SINE_IN_OUT, 0.5f), 0.5f, 1e-6f);
  EXPECT_EQ(Evaluate(Ease::QUAD_IN_OUT, 0.5f), 0.5f);  // the base's slide relies on v = 16 at half-time
  // The first half of the curve is 2t², and 2 x 0.25² = 0.125.
  EXPECT_NEAR(Evaluate(Ease::QUAD_IN_OUT, 0.25f), 0.125f, 1e-6f);
}

TEST(EasingTest, RotationsTurnAlongTheShortestArc) {
  test::TestRuntime t;
  SceneObject& object = t.runtime.scene().CreateObject("turning");
  const glm::quat from = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
  const glm::quat to = glm::angleAxis(glm::radians(50.0f), glm::vec3(0, 1, 0));
  glm::quat seen{};
  std::vector<float> angles;
  t.runtime.tweener().Animate(object, from, to, 0.2f, Ease::LINEAR, [&](const glm::quat& q) {
    seen = q;
    angles.push_back(glm::degrees(glm::angle(q)));
  });
  t.Run(0.5f);
  EXPECT_EQ(seen, to);
  // A turn the long way round would pass angles far above 50 degrees; the extra 0.01 allows for
  // rounding.
  for (float a : angles) EXPECT_LE(a, 50.01f);
}

}  // namespace
}  // namespace isle

#include <gtest/gtest.h>

#include <vector>

#include "TestRuntime.h"
#include "platform/TimedBehaviour.h"

namespace isle {
namespace {

class Probe : public TimedBehaviour {};

struct TimedBehaviourTest : ::testing::Test {
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
  SceneObject& object = scene.CreateObject("owner");
  Probe& probe = object.AddComponent<Probe>();
  std::vector<std::string> ran;
};

TEST_F(TimedBehaviourTest, ZeroAndNegativeDelaysRunInALaterFrameNeverInsideTheCall) {
  probe.SetTimeout([&] { ran.push_back("zero"); }, 0.0f);
  probe.SetTimeout([&] { ran.push_back("negative"); }, -1.0f);
  probe.SetUnscaledTimeout([&] { ran.push_back("unscaled"); }, 0.0f);
  EXPECT_TRUE(ran.empty());
  t.Frames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"zero", "negative", "unscaled"}));
}

TEST_F(TimedBehaviourTest, ScaleSlowsGameTimeButNotRealTime) {
  t.runtime.clock().SetTimeScale(0.75f);
  float gameRanAt = -1, realRanAt = -1;
  probe.SetTimeout([&] { gameRanAt = t.runtime.clock().realtimeSinceStartup(); }, 1.0f);
  probe.SetUnscaledTimeout([&] { realRanAt = t.runtime.clock().realtimeSinceStartup(); }, 1.0f);
  t.Run(2.0f);
  EXPECT_NEAR(realRanAt, 1.0f, 1.0f / 60.0f);
  EXPECT_NEAR(gameRanAt, 1.0f / 0.75f, 1.0f / 60.0f);
}

TEST_F(TimedBehaviourTest, ScaleZeroFreezesGameTimeCallsOnly) {
  t.runtime.clock().SetTimeScale(0.0f);
  probe.SetTimeout([&] { ran.push_back("game"); }, 0.5f);
  probe.SetUnscaledTimeout([&] { ran.push_back("real"); }, 0.5f);
  t.Run(5.0f);
  EXPECT_EQ(ran, std::vector<std::string>{"real"});
  t.runtime.clock().SetTimeScale(1.0f);
  t.Run(0.6f);
  EXPECT_EQ(ran, (std::vector<std::string>{"real", "game"}));
}

TEST_F(TimedBehaviourTest, SameCallbackTwiceRunsTwiceAndCallsDueTogetherRunInOrder) {
  auto mark = [&] { ran.push_back("a"); };
  probe.SetTimeout(mark, 0.1f);
  probe.SetTimeout(mark, 0.1f);
  probe.SetTimeout([&] { ran.push_back("b"); }, 0.1f);
  t.Run(0.2f);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(TimedBehaviourTest, OneSecondAtSixtyFramesIsDueInFrameSixty) {
  int frame = 0;
  probe.SetTimeout([&] { frame = static_cast<int>(t.runtime.clock().frameCount()); }, 1.0f);
  t.Frames(61);
  EXPECT_EQ(frame, 60);
}

TEST_F(TimedBehaviourTest, DestroyOrDeactivationDropsPendingCalls) {
  SceneObject& other = scene.CreateObject("other");
  Probe& otherProbe = other.AddComponent<Probe>();
  probe.SetTimeout([&] { ran.push_back("destroyed owner"); }, 0.5f);
  otherProbe.SetTimeout([&] { ran.push_back("deactivated owner"); }, 0.5f);
  t.Frames(1);
  scene.Destroy(object);
  other.SetActive(false);
  other.SetActive(true);  // coming back does not revive a dropped call
  t.Run(1.0f);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(t.runtime.scheduler().pendingCount(), 0u);
}

TEST_F(TimedBehaviourTest, DestroyingTheCallbacksTargetDoesNotCancel) {
  SceneObject& target = scene.CreateObject("target");
  Handle<SceneObject> targetHandle = target.handle();
  bool sawTargetGone = false;
  probe.SetTimeout([&] { sawTargetGone = !targetHandle; }, 0.2f);
  scene.Destroy(target);
  t.Run(0.5f);
  EXPECT_TRUE(sawTargetGone);
}

TEST_F(TimedBehaviourTest, CallbackMaySchedule) {
  probe.SetTimeout(
      [&] {
        ran.push_back("first");
        probe.SetTimeout([&] { ran.push_back("second"); }, 0.0f);
      },
      0.0f);
  t.Frames(1);
  EXPECT_EQ(ran, std::vector<std::string>{"first"});
  t.Frames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace isle

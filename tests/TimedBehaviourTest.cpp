/*
 * Pins down when delayed calls run, by stepping a real runtime frame by frame. A component
 * schedules callbacks, the test advances the clock, and the callbacks leave their mark in a list
 * or note the time or frame they ran in. Between them the tests cover game time against real time,
 * the order of calls due together, what cancels a pending call, and how a delay is counted when it
 * is set from inside a frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TestRuntime.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {
namespace {

// Adds nothing of its own: the tests use it to schedule from outside the frame step, or from
// within a callback.
class Probe : public TimedBehaviour {};

/// Schedules from its per-frame step, once, on the frame asked for.
class UpdateScheduler : public TimedBehaviour {
 public:
  std::int64_t onFrame = 1;
  float delay = 0.0f;
  // Both frame numbers stay at -1 until the event happens, so a call that was never made cannot
  // pass for one made in frame 0.
  std::int64_t scheduledIn = -1;
  std::int64_t ranIn = -1;

 protected:
  void OnUpdate() override {
    const std::int64_t frame = runtime().clock().frameCount();
    if (frame != onFrame) return;
    scheduledIn = frame;
    SetTimeout([this] { ranIn = runtime().clock().frameCount(); }, delay);
  }
};

// Members are initialised in the order they are declared, and each one here is built from those
// above it, so the runtime must stay first.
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
  // Calls due in the same frame keep the order they were made in, even with a negative delay or a
  // mix of game and real time.
  EXPECT_EQ(ran, (std::vector<std::string>{"zero", "negative", "unscaled"}));
}

TEST_F(TimedBehaviourTest, ScaleSlowsGameTimeButNotRealTime) {
  t.runtime.clock().SetTimeScale(0.75f);
  float gameRanAt = -1, realRanAt = -1;
  probe.SetTimeout([&] { gameRanAt = t.runtime.clock().realtimeSinceStartup(); }, 1.0f);
  probe.SetUnscaledTimeout([&] { realRanAt = t.runtime.clock().realtimeSinceStartup(); }, 1.0f);
  t.Run(2.0f);
  EXPECT_NEAR(realRanAt, 1.0f, 1.0f / 60.0f);
  // At scale 0.75 a second of game time takes 1 / 0.75 = 1.33 s of real time. The tolerance is one
  // frame, since calls run only on frame steps.
  EXPECT_NEAR(gameRanAt, 1.0f / 0.75f, 1.0f / 60.0f);
}

TEST_F(TimedBehaviourTest, ScaleZeroFreezesGameTimeCallsOnly) {
  t.runtime.clock().SetTimeScale(0.0f);
  probe.SetTimeout([&] { ran.push_back("game"); }, 0.5f);
  probe.SetUnscaledTimeout([&] { ran.push_back("real"); }, 0.5f);
  t.Run(5.0f);
  EXPECT_EQ(ran, std::vector<std::string>{"real"});
  t.runtime.clock().SetTimeScale(1.0f);
  // No game time passed while the scale was 0, so the full 0.5 s is still to run, and 0.6 s covers
  // it.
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
  // One frame more than needed, so a call that came late would show up as 61 and not as a call
  // that never ran.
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
  // The calls must be gone from the scheduler, not merely skipped when they fall due.
  EXPECT_EQ(t.runtime.scheduler().pendingCount(), 0u);
}

TEST_F(TimedBehaviourTest, DestroyingTheCallbacksTargetDoesNotCancel) {
  SceneObject& target = scene.CreateObject("target");
  Handle<SceneObject> targetHandle = target.handle();
  bool sawTargetGone = false;
  // Only the component that scheduled the call decides whether it lives. The callback itself must
  // check a handle to anything else it uses, as it does here.
  probe.SetTimeout([&] { sawTargetGone = !targetHandle; }, 0.2f);
  scene.Destroy(target);
  t.Run(0.5f);
  EXPECT_TRUE(sawTargetGone);
}

TEST_F(TimedBehaviourTest, CallbackMaySchedule) {
  probe.SetTimeout(
      [&] {
        ran.push_back("first");
        // A zero delay set inside a callback waits for the next frame; otherwise a callback that
        // reschedules itself would never let the frame end.
        probe.SetTimeout([&] { ran.push_back("second"); }, 0.0f);
      },
      0.0f);
  t.Frames(1);
  EXPECT_EQ(ran, std::vector<std::string>{"first"});
  t.Frames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

// A call made from a per-frame step (or a physics event, or input, which come earlier in the frame) must
// wait a whole frame of its own: crediting it with the frame it was made in would run it a frame early.
TEST_F(TimedBehaviourTest, CallsScheduledFromAFrameStepStartCountingInTheNextFrame) {
  struct Case {
    float delay;
    std::int64_t framesLater;
  };
  // The expected gaps at 60 frames a second: 0.5 s is 30 frames, one frame's length is 1, and a
  // zero delay still waits 1.
  for (const Case c : {Case{0.0f, 1}, Case{1.0f / 60.0f, 1}, Case{0.5f, 30}}) {
    SceneObject& o = scene.CreateObject("updater");
    auto& updater = o.AddComponent<UpdateScheduler>();
    // The step comes two frames from now, so even the longest case runs at frame 32 of the 40
    // stepped below.
    updater.onFrame = t.runtime.clock().frameCount() + 2;
    updater.delay = c.delay;
    t.Frames(40);
    ASSERT_GE(updater.scheduledIn, 0) << c.delay;
    EXPECT_EQ(updater.ranIn - updater.scheduledIn, c.framesLater) << "delay " << c.delay;
    scene.Destroy(o);
  }
}

}  // namespace
}  // namespace isle

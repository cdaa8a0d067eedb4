// The render scale that keeps the frame within budget, driven by made-up frame times: a frame's cost
// follows its pixels, with a fixed part and noise, on a display with or without vsync.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/RenderScaler.h"

namespace isle::test {
namespace {

constexpr double BUDGET = 1000.0 / 60.0;

/// A renderer whose frame costs `fixedMs` plus `fullMs` times the share of pixels drawn, with a few per cent
/// of noise; with `vsync` a frame takes whole periods.
struct Renderer {
  double fixedMs;
  double fullMs;
  bool vsync = false;
  std::uint32_t seed = 12345;

  double Frame(float scale) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = 1.0 + 0.06 * (static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) - 0.5);
    const double cost = (fixedMs + fullMs * static_cast<double>(scale * scale)) * noise;
    return vsync ? std::ceil(cost / BUDGET - 0.02) * BUDGET : cost;
  }
};

struct Played {
  int changes = 0;
  double lastChangeSeconds = 0.0;
  double secondsOverBudget = 0.0;  ///< time spent in frames that missed the budget by more than the band
  float finalScale = 1.0f;
};

Played Play(RenderScaler& scaler, Renderer& renderer, double seconds) {
  Played run;
  double clock = 0.0;
  while (clock < seconds * 1000.0) {
    const double ms = renderer.Frame(scaler.scale());
    clock += ms;
    if (ms > BUDGET * RenderScaler::DROP_ABOVE) run.secondsOverBudget += ms / 1000.0;
    if (scaler.AddFrame(ms)) {
      ++run.changes;
      run.lastChangeSeconds = clock / 1000.0;
    }
  }
  run.finalScale = scaler.scale();
  return run;
}

/// The sharpest level whose frame fits the budget; the lowest when none does.
float BestFit(const Renderer& r) {
  for (const float level : RenderScaler::LEVELS) {
    if (r.fixedMs + r.fullMs * static_cast<double>(level * level) <= BUDGET) return level;
  }
  return RenderScaler::LEVELS.back();
}

TEST(RenderScalerTest, SettlesWhereTheFrameFitsAndStaysThere) {
  struct Case {
    const char* name;
    Renderer renderer;
    int maxChanges;
  };
  // 10 minutes of play each. It lands on the sharpest level that fits, or the one below it (its estimate
  // of the cost at a sharper level is on the safe side).
  for (Case c :
       {Case{"light: never leaves full resolution", {2.0, 9.0}, 0}, Case{"just over: down a little", {2.0, 19.0}, 1},
        Case{"heavy: straight down to where it fits", {2.0, 34.0}, 1},
        Case{"hopeless: the lowest level, and no more changes", {12.0, 60.0}, 1}}) {
    SCOPED_TRACE(c.name);
    RenderScaler scaler(BUDGET);
    const float best = BestFit(c.renderer);
    const Played run = Play(scaler, c.renderer, 600.0);
    EXPECT_LE(run.finalScale, best + 1e-4f);
    EXPECT_GE(run.finalScale, std::max(best - 0.1f, RenderScaler::LEVELS.back()) - 1e-4f);
    EXPECT_LE(run.changes, c.maxChanges);
    EXPECT_LT(run.lastChangeSeconds, 5.0) << "it must settle, not keep moving";
  }
}

TEST(RenderScalerTest, NeverOscillatesOnTheEdgeOfTheBand) {
  // Every level's cost put where a careless rule would flip: each level up predicted a little over the
  // restore threshold, each level a little under the drop threshold, noise around both.
  for (const double full : {14.0, 15.5, 17.0, 18.5, 20.0, 22.0, 24.0, 27.0}) {
    SCOPED_TRACE(full);
    RenderScaler scaler(BUDGET);
    Renderer renderer{1.0, full};
    const Played run = Play(scaler, renderer, 600.0);
    EXPECT_LE(run.changes, 2);
    EXPECT_LT(run.lastChangeSeconds, 5.0);
  }
}

TEST(RenderScalerTest, UnderVsyncTriesASharperLevelEverMoreRarely) {
  // Full resolution misses every other vsync; 0.9 holds it. Vsync hides the room, so the scaler tries
  // 1.0 again now and then, and each failed try doubles the wait before the next.
  RenderScaler scaler(BUDGET, 1.0f, true);
  Renderer renderer{1.0, 17.5, true};
  const Played run = Play(scaler, renderer, 1800.0);
  EXPECT_FLOAT_EQ(run.finalScale, 0.9f);
  EXPECT_GE(run.changes, 3) << "it must try again";
  // 8 s, 16 s, 32 s ... capped at 600 s: eight tries in half an hour, not hundreds.
  EXPECT_LE(run.changes, 20);
  EXPECT_LT(run.secondsOverBudget, 1800.0 * 0.02) << "tries must be short and rare";
}

TEST(RenderScalerTest, ComesBackWhenTheLoadGoesAndIgnoresSingleSlowFrames) {
  RenderScaler scaler(BUDGET);
  Renderer heavy{2.0, 30.0};
  Play(scaler, heavy, 30.0);
  ASSERT_LT(scaler.scale(), 0.8f);
  Renderer light{1.0, 6.0};
  Played run = Play(scaler, light, 30.0);
  EXPECT_FLOAT_EQ(run.finalScale, 1.0f);
  EXPECT_LT(run.lastChangeSeconds, 15.0);

  // One frame in ten a stall of 80 ms (a compile, a busy machine): the median does not see them.
  int changes = 0;
  for (int frame = 0; frame < 20000; ++frame) changes += scaler.AddFrame(frame % 10 == 3 ? 80.0 : 8.0) ? 1 : 0;
  EXPECT_EQ(changes, 0);
  EXPECT_FLOAT_EQ(scaler.scale(), 1.0f);
}

TEST(RenderScalerTest, HighPixelRatiosStartCappedAndNeverGoSharper) {
  EXPECT_FLOAT_EQ(RenderScaler::StartingScale(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(RenderScaler::StartingScale(2.0f), 1.0f);
  EXPECT_NEAR(RenderScaler::StartingScale(3.0f), 2.0f / 3.0f, 1e-6f);
  EXPECT_FLOAT_EQ(RenderScaler::StartingScale(0.0f), 1.0f);
  RenderScaler scaler(BUDGET, RenderScaler::StartingScale(3.0f));
  EXPECT_FLOAT_EQ(scaler.scale(), 0.6f);
  Renderer idle{0.5, 1.0};
  const Played run = Play(scaler, idle, 60.0);
  EXPECT_EQ(run.changes, 0);
  EXPECT_FLOAT_EQ(run.finalScale, 0.6f);
}

TEST(RenderScalerTest, SaysWhyItChanged) {
  RenderScaler scaler(BUDGET);
  bool changed = false;
  for (int i = 0; i < RenderScaler::WINDOW_FRAMES && !changed; ++i) changed = scaler.AddFrame(30.0);
  ASSERT_TRUE(changed);
  EXPECT_EQ(scaler.why().rfind("Render scale 0.", 0), 0u) << scaler.why();
  EXPECT_NE(scaler.why().find("30.0 ms"), std::string::npos) << scaler.why();
}

}  // namespace
}  // namespace isle::test

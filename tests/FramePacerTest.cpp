#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "platform/gl/FramePacer.h"
#include "platform/gl/GlContext.h"

namespace isle {
namespace {

class FramePacerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto context = GlContext::CreateHidden({64, 64});
    ASSERT_TRUE(context) << context.error();
    _context = std::move(*context);
  }
  /// A frame with a little GL work in it, presented.
  void Frame(FramePacer& pacer) {
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    _context->Present();
    pacer.FramePresented();
  }
  std::unique_ptr<GlContext> _context;
};

TEST_F(FramePacerTest, WithoutVsyncTheLoopKeepsToTheRate) {
  FramePacer pacer(200.0, false);
  EXPECT_TRUE(pacer.capping());
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 21; ++i) Frame(pacer);
  // 20 periods of 5 ms at the least; a busy machine only makes it longer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(99));
}

TEST_F(FramePacerTest, VsyncThatDoesNotHoldTheFramesBackIsReplacedByTheCap) {
  FramePacer pacer(10.0, true);
  EXPECT_FALSE(pacer.capping()) << "trusted at first";
  // The offscreen swap returns at once: frames come far faster than 10 a second.
  for (int i = 0; i < 59; ++i) Frame(pacer);
  EXPECT_FALSE(pacer.capping()) << "judged on a second's worth of frames";
  Frame(pacer);
  EXPECT_TRUE(pacer.capping());
}

TEST_F(FramePacerTest, AnUnknownRateIsTakenAsSixty) {
  EXPECT_DOUBLE_EQ(FramePacer(0.0, true).rate(), 60.0);
  EXPECT_DOUBLE_EQ(FramePacer(144.0, true).rate(), 144.0);
}

}  // namespace
}  // namespace isle

#include "platform/gl/FramePacer.h"

#include <thread>

#include <epoxy/gl.h>

namespace isle {

namespace {
/// Frames that take less than this share of the period on average did not wait for the display.
constexpr double UNPACED_SHARE = 0.5;
/// The average is taken over this many frames, about a second's worth; one slow frame (a stall, a busy
/// machine) does not decide it.
constexpr int UNPACED_FRAMES = 60;
/// A wait for the GPU gives up after this long: a lost context must not hang the loop.
constexpr GLuint64 FENCE_TIMEOUT_NS = 1'000'000'000;
}  // namespace

FramePacer::FramePacer(double rate, bool vsync)
    : rate_(rate > 1.0 ? rate : 60.0),
      vsync_(vsync),
      period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate_))),
      due_(Clock::now()),
      measureStart_(Clock::now()) {}

FramePacer::~FramePacer() {
  if (fence_ != nullptr) glDeleteSync(static_cast<GLsync>(fence_));
}

void FramePacer::FramePresented() {
  // This frame in the queue, the one before it finished: never more than one frame ahead of the GPU.
  GLsync current = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (fence_ != nullptr) {
    glClientWaitSync(static_cast<GLsync>(fence_), GL_SYNC_FLUSH_COMMANDS_BIT, FENCE_TIMEOUT_NS);
    glDeleteSync(static_cast<GLsync>(fence_));
  }
  fence_ = current;
  glFlush();

  const Clock::time_point now = Clock::now();
  if (vsync_ && ++measuredFrames_ == UNPACED_FRAMES) {
    const auto average = (now - measureStart_) / UNPACED_FRAMES;
    if (average < std::chrono::duration_cast<Clock::duration>(period_ * UNPACED_SHARE)) {
      vsync_ = false;
      due_ = now;
    }
    measuredFrames_ = 0;
    measureStart_ = now;
  }
  if (!vsync_) {
    // Frames are due on a steady beat; one that ran late moves the beat rather than rushing the next ones.
    due_ += period_;
    if (due_ < now - period_) due_ = now;
    if (due_ > now) std::this_thread::sleep_until(due_);
  }
}

}  // namespace isle

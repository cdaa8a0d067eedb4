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
    : _rate(rate > 1.0 ? rate : 60.0),
      _vsync(vsync),
      _period(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / _rate))),
      _due(Clock::now()),
      _measureStart(Clock::now()) {}

FramePacer::~FramePacer() {
  if (_fence != nullptr) glDeleteSync(static_cast<GLsync>(_fence));
}

void FramePacer::FramePresented() {
  // This frame in the queue, the one before it finished: never more than one frame ahead of the GPU.
  GLsync current = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (_fence != nullptr) {
    glClientWaitSync(static_cast<GLsync>(_fence), GL_SYNC_FLUSH_COMMANDS_BIT, FENCE_TIMEOUT_NS);
    glDeleteSync(static_cast<GLsync>(_fence));
  }
  _fence = current;
  glFlush();

  const Clock::time_point now = Clock::now();
  _lastSleep = Clock::duration(0);
  if (_vsync && ++_measuredFrames == UNPACED_FRAMES) {
    const auto average = (now - _measureStart) / UNPACED_FRAMES;
    if (average < std::chrono::duration_cast<Clock::duration>(_period * UNPACED_SHARE)) {
      _vsync = false;
      _due = now;
    }
    _measuredFrames = 0;
    _measureStart = now;
  }
  if (!_vsync) {
    // Frames are due on a steady beat; one that ran late moves the beat rather than rushing the next ones.
    _due += _period;
    if (_due < now - _period) _due = now;
    if (_due > now) {
      std::this_thread::sleep_until(_due);
      _lastSleep = Clock::now() - now;
    }
  }
}

}  // namespace isle

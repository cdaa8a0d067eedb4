#pragma once

#include <chrono>

namespace isle {

/// Paces the window's loop, called once a frame right after the frame was presented.
///
/// - At most one frame waits in the driver: each frame is fenced, and the next one waits for it before it
///   is drawn. Drivers queue the work of frames nobody waits for, with copies of the buffers they read; a
///   loop free to run ahead of the GPU (no vsync, or a swap that does not block, as offscreen ones do)
///   otherwise queues frames by the thousand and its memory grows with the frame rate.
/// - Without vsync the loop keeps to `rate` frames a second, sleeping out what is left of each frame's
///   share. Vsync that is asked for but does not pace the loop (the swap returns at once, frame after
///   frame) counts as none: after a second of frames at well above the display's rate on average the cap
///   takes over.
///
/// Needs the window's GL context current in every call.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  /// `rate`: frames per second of the display (a cap without vsync); `vsync`: the swap waits for it.
  FramePacer(double rate, bool vsync);
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;
  ~FramePacer();

  /// Fences the frame just presented, waits for the frame before it, and sleeps when the loop runs ahead
  /// of the rate without vsync.
  void FramePresented();

  /// Whether the loop is held to the rate by sleeping (no vsync, or vsync that does not pace).
  bool capping() const { return !_vsync; }
  /// How long the last FramePresented slept to keep to the rate (not the frame's own time).
  Clock::duration lastSleep() const { return _lastSleep; }
  double rate() const { return _rate; }

 private:
  double _rate;
  bool _vsync;
  Clock::duration _period;
  Clock::time_point _due;           ///< when the next frame may start, while capping
  Clock::time_point _measureStart;  ///< while trusting vsync: the start of the frames being averaged
  int _measuredFrames = 0;
  Clock::duration _lastSleep{0};
  void* _fence = nullptr;  ///< GLsync of the frame before
};

}  // namespace isle

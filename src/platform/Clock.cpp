/*
 * Moves the clock on by one frame: negative time counts as zero, and 0.1 s at scale 0.5 adds 0.05
 * s of game time but 0.1 s of real time.
 */
#include "platform/Clock.h"

namespace isle {

void Clock::Advance(float realSeconds) {
  if (realSeconds < 0.0f) realSeconds = 0.0f;
  unscaledDeltaTime_ = realSeconds;
  deltaTime_ = realSeconds * timeScale_;
  time_ += static_cast<double>(deltaTime_);
  realtime_ += static_cast<double>(realSeconds);
  ++frameCount_;
}

}  // namespace isle

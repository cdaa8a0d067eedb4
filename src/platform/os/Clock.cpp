/*
 * Moves game and real time on by one frame; a negative length becomes zero yet still counts as a
 * frame.
 */
#include "platform/os/Clock.h"

namespace isle {

void Clock::Advance(float realSeconds) {
  if (realSeconds < 0.0f) realSeconds = 0.0f;
  _unscaledDeltaTime = realSeconds;
  _deltaTime = realSeconds * _timeScale;
  _time += static_cast<double>(_deltaTime);
  _realtime += static_cast<double>(realSeconds);
  ++_frameCount;
}

}  // namespace isle

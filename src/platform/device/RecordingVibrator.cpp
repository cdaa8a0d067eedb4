/*
 * Appends each requested pulse to a vector, first erasing the oldest 2048 once 4096 are held.
 */
#include "platform/device/RecordingVibrator.h"

namespace isle {

void RecordingVibrator::Vibrate(std::int64_t ms) {
  if (_pulses.size() >= MAX_RECORDED) {
    _pulses.erase(_pulses.begin(), _pulses.begin() + static_cast<std::ptrdiff_t>(MAX_RECORDED / 2));
  }
  _pulses.push_back(ms);
}

}  // namespace isle

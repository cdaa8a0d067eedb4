#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/device/SystemVibrator.h"

namespace isle {

/// The vibrator of runs without a window: it keeps the pulses it was asked for, so tests can read them.
class RecordingVibrator : public SystemVibrator {
 public:
  /// Pulses kept by pulses(); the older half is forgotten when it fills.
  static constexpr std::size_t MAX_RECORDED = 4096;

  void Vibrate(std::int64_t ms) override;
  /// The latest pulses in milliseconds, oldest first.
  const std::vector<std::int64_t>& pulses() const { return _pulses; }

 private:
  std::vector<std::int64_t> _pulses;
};

}  // namespace isle

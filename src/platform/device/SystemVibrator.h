#pragma once

#include <cstdint>

namespace isle {

/// The device's vibration motor. A pulse is handed over at once, even while another one runs; nothing is
/// reported back, and a device without a motor simply does nothing. Main loop only.
class SystemVibrator {
 public:
  virtual ~SystemVibrator() = default;
  /// Vibrates for `ms` milliseconds.
  virtual void Vibrate(std::int64_t ms) = 0;
};

}  // namespace isle

#pragma once

#include <cstdint>

#include "platform/scene/TimedBehaviour.h"

namespace isle {

class GameStorage;

/// The game's three vibration pulses. Each reads the vibration setting at the moment of the call and, when
/// it is on, hands its pulse to the system at once: no cooldown, no queue.
class Vibrator : public TimedBehaviour {
 public:
  static constexpr std::int64_t TAP_MS = 5;
  static constexpr std::int64_t SUCCESS_MS = 200;
  static constexpr std::int64_t HIT_MS = 50;

  GameStorage* gs = nullptr;  ///< on the same object, found at start

  /// A button press or a coin of a gift's payout: 5 ms.
  void VibrateTap();
  /// A completed stage: 200 ms.
  void VibrateSuccess();
  /// A dropped object's first contact: 50 ms.
  void VibrateHit();

 protected:
  void OnStart() override;

 private:
  void Vibrate(std::int64_t ms);
};

}  // namespace isle

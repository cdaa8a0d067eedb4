#include "services/Vibrator.h"

#include "platform/device/Device.h"
#include "platform/scene/Runtime.h"
#include "services/AndroidVibrator.h"
#include "services/GameStorage.h"

namespace isle {

void Vibrator::OnStart() {
  gs = GetComponent<GameStorage>();
  // The run's device is its current activity; it must exist before the first pulse looks for it.
  runtime().Shared<Device>();
}

void Vibrator::VibrateTap() { Vibrate(TAP_MS); }
void Vibrator::VibrateSuccess() { Vibrate(SUCCESS_MS); }
void Vibrator::VibrateHit() { Vibrate(HIT_MS); }

void Vibrator::Vibrate(std::int64_t ms) {
  if (gs == nullptr || !gs->vibrationEnabled()) return;
  AndroidVibrator::Vibrate(ms);
}

}  // namespace isle

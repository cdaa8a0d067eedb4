/*
 * Passes a pulse to the current device's system vibrator, fetching the service again when the
 * device's generation has changed or the weak handle has expired.
 */
#include "services/AndroidVibrator.h"

#include "platform/device/Device.h"
#include "platform/device/SystemVibrator.h"

namespace isle {

std::weak_ptr<SystemVibrator> AndroidVibrator::VibratorService;
std::uint64_t AndroidVibrator::_serviceGeneration = 0;

void AndroidVibrator::Vibrate(std::int64_t ms) {
  if (!SetUp()) return;
  if (auto service = VibratorService.lock()) service->Vibrate(ms);
}

bool AndroidVibrator::SetUp() {
  Device* activity = Device::Current();
  if (activity == nullptr) return false;
  if (_serviceGeneration == activity->generation() && !VibratorService.expired()) return true;
  // The generation is recorded even if no service comes back; the expired handle makes the next
  // pulse ask again.
  VibratorService = activity->GetSystemService("vibrator");
  _serviceGeneration = activity->generation();
  return !VibratorService.expired();
}

}  // namespace isle

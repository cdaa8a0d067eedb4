#pragma once

#include <cstdint>
#include <memory>

namespace isle {

class SystemVibrator;

/// The thin bridge to the system vibrator. It asks the current activity (the run's Device) for the
/// "vibrator" service on the first pulse and keeps the answer in a class-wide handle.
///
/// The class is static while our runtime is per run, and a process may hold many runs one after the other
/// (every test builds its own). A handle kept "for the rest of the run" must therefore notice that its run
/// is over: it is weak, so it can never outlive the run's vibrator, and it carries the generation of the
/// device that gave it, so a handle from an earlier run that is still alive next to the current one is not
/// used either. Either way the service is obtained again, once, from the current activity.
class AndroidVibrator {
 public:
  AndroidVibrator() = delete;

  /// Vibrates for `ms` milliseconds; nothing when no run is going or its device has no vibrator.
  static void Vibrate(std::int64_t ms);

 private:
  /// Makes sure VibratorService belongs to the current run; false when there is no service to be had.
  static bool SetUp();

  static std::weak_ptr<SystemVibrator> VibratorService;
  static std::uint64_t _serviceGeneration;  ///< Device::generation() of the device that gave VibratorService
};

}  // namespace isle

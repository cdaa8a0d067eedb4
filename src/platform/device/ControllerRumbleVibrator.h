#pragma once

#include <cstdint>

#include "platform/device/SystemVibrator.h"

typedef struct _SDL_GameController SDL_GameController;

namespace isle {

/// The vibrator of the desktop window: a pulse rumbles the first connected game controller, and does
/// nothing when there is none. SDL's game-controller subsystem is started on the first pulse, so runs that
/// never vibrate never touch it. It never fails: a missing subsystem or controller makes pulses silent.
/// Main loop only (SDL's controller calls are not for other threads).
class ControllerRumbleVibrator : public SystemVibrator {
 public:
  ControllerRumbleVibrator() = default;
  ControllerRumbleVibrator(const ControllerRumbleVibrator&) = delete;
  ControllerRumbleVibrator& operator=(const ControllerRumbleVibrator&) = delete;
  /// Closes the controller and stops the subsystem if this started it.
  ~ControllerRumbleVibrator() override;

  void Vibrate(std::int64_t ms) override;

 private:
  /// The controller to rumble, reopened after a disconnect; nullptr when none is connected.
  SDL_GameController* Controller();

  bool _triedInit = false;
  bool _subsystemStarted = false;
  SDL_GameController* _controller = nullptr;
};

}  // namespace isle

/*
 * Turns a pulse length into a rumble of one game controller. Vibrate asks Controller for a handle
 * on each pulse, and that keeps the open one while it is attached and otherwise searches again.
 */
#include "platform/device/ControllerRumbleVibrator.h"

#include <algorithm>

#include <SDL.h>

namespace isle {

namespace {
constexpr Uint16 FULL_STRENGTH = 0xFFFF;
}  // namespace

ControllerRumbleVibrator::~ControllerRumbleVibrator() {
  if (_controller != nullptr) SDL_GameControllerClose(_controller);
  if (_subsystemStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void ControllerRumbleVibrator::Vibrate(std::int64_t ms) {
  if (ms <= 0) return;
  SDL_GameController* target = Controller();
  if (target == nullptr) return;
  // Capped before narrowing: 4294967296 ms would otherwise wrap to 0.
  const auto duration = static_cast<Uint32>(std::min<std::int64_t>(ms, SDL_MAX_UINT32));
  // The result is ignored: a controller without motors just stays still.
  SDL_GameControllerRumble(target, FULL_STRENGTH, FULL_STRENGTH, duration);
}

SDL_GameController* ControllerRumbleVibrator::Controller() {
  if (!_triedInit) {
    // Set whatever the outcome, so a failed start is not retried on later pulses.
    _triedInit = true;
    _subsystemStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
  if (!_subsystemStarted) return nullptr;
  if (_controller != nullptr && SDL_GameControllerGetAttached(_controller) == SDL_TRUE) return _controller;
  if (_controller != nullptr) {
    SDL_GameControllerClose(_controller);
    _controller = nullptr;
  }
  const int nJoysticks = SDL_NumJoysticks();
  // A controller that fails to open leaves _controller null, and the search moves on to the next.
  for (int i = 0; i < nJoysticks && _controller == nullptr; ++i) {
    if (SDL_IsGameController(i) == SDL_TRUE) _controller = SDL_GameControllerOpen(i);
  }
  return _controller;
}

}  // namespace isle

#pragma once

#include <functional>

#include "platform/scene/Component.h"

namespace isle {

/// Base of the game's components that need delayed calls. A call never runs inside the call that schedules
/// it, not even with a delay of 0; it runs in a later frame once its time has passed, and is dropped without
/// running if this component's object is destroyed or deactivated first. There is no way to cancel one:
/// callbacks that may find the game changed check the situation themselves.
class TimedBehaviour : public Component {
 public:
  using del = std::function<void()>;

  /// Runs `fcn` once after `seconds` of game time (slowed with the game-time scale).
  void SetTimeout(del fcn, float seconds);
  /// Runs `fcn` once after `seconds` of real time.
  void SetUnscaledTimeout(del fcn, float seconds);
};

}  // namespace isle

#pragma once

#include <cstdint>

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class Label;

/// A number label that counts to a new value one unit at a time, a faded copy of each old value floating
/// up from it. Offered to the scene; the game's own operations do not use it.
class NumberDisplay : public TimedBehaviour {
 public:
  static constexpr float MAX_STEP_SECONDS = 0.4f;  ///< longest wait between two units, game time
  static constexpr float FLOAT_HEIGHT = 0.6f;      ///< how far the faded copy rises, world units

  std::int32_t value = 0;  ///< the number shown now
  Handle<Label> text;      ///< shows value
  Handle<Label> animText;  ///< the faded copy that floats up from text

  /// Shows the value at once; the floating copy vanishes.
  void SetValue(std::int32_t newValue);
  /// Counts to newValue in about animationDuration seconds, one unit per step, never slower than
  /// MAX_STEP_SECONDS a unit. Each call runs its own count; a running one carries on.
  void SetValueAndAnimate(std::int32_t newValue, float animationDuration);

 private:
  void CountStep(std::int32_t newValue, float stepSeconds);
};

}  // namespace isle

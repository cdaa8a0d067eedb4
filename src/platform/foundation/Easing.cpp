/*
 * Maps linear progress to eased progress with one closed formula per curve; t is not clamped.
 */
#include "platform/foundation/Easing.h"

#include <cmath>
#include <numbers>

namespace isle {

float Evaluate(Ease ease, float t) {
  constexpr float HALF_PI = std::numbers::pi_v<float> * 0.5f;
  switch (ease) {
    case Ease::LINEAR:
      return t;
    case Ease::SINE_IN:
      return 1.0f - std::cos(t * HALF_PI);
    case Ease::SINE_OUT:
      return std::sin(t * HALF_PI);
    case Ease::SINE_IN_OUT:
      return -0.5f * (std::cos(std::numbers::pi_v<float> * t) - 1.0f);
    case Ease::QUAD_IN_OUT:
      // Two parabolas meet at t = 0.5, where both give 0.5; t = 0.75 gives 0.875.
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
  }
  return t;
}

}  // namespace isle

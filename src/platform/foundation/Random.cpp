/*
 * Steps a 64-bit state to produce 32-bit numbers, from which the floats and bounded integers are
 * derived. Each draw moves the shared state on, so the order of calls decides every later result.
 */
#include "platform/foundation/Random.h"

namespace isle {

namespace {
constexpr std::uint64_t MULTIPLIER = 6364136223846793005ULL;
constexpr std::uint64_t STREAM = 0xda3e39cb94b95bdbULL;
}  // namespace

void Random::Seed(std::int32_t seed) {
  _state = 0;
  // The increment must be odd for the state to run through all 2^64 values.
  _increment = (STREAM << 1u) | 1u;
  NextUInt();
  _state += static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
  NextUInt();
}

std::uint32_t Random::NextUInt() {
  const std::uint64_t old = _state;
  _state = old * MULTIPLIER + _increment;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  // Rotates right; the mask turns the left shift of 32 at rotation 0, which is undefined, into 0.
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

float Random::Value() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes both 0 and 1 reachable.
  return static_cast<float>(NextUInt() >> 8u) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

std::int32_t Random::Range(std::int32_t min, std::int32_t max) {
  // An empty range returns without drawing, so the sequence does not move on.
  if (max <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // The high half of the product scales the draw to the span: a draw of 2^31 with span 10 gives
  // offset 5.
  const auto offset = (static_cast<std::uint64_t>(NextUInt()) * span) >> 32u;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(offset));
}

}  // namespace isle

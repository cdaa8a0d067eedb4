#pragma once

#include <cstdint>

namespace isle {

/// The game's one seedable generator (PCG32). Its sequence for a seed is the same on every compiler and
/// platform, which keeps generated areas stable: never route draws through std distributions, whose output
/// differs between standard libraries. Every reseed changes all later draws of the whole game.
class Random {
 public:
  Random() { Seed(0); }
  explicit Random(std::int32_t seed) { Seed(seed); }

  void Seed(std::int32_t seed);
  /// Uniform in [0, 1], both ends possible.
  float Value();
  /// Uniform in [min, max], both ends possible.
  float Range(float min, float max);
  /// Uniform integer in [min, max); min when max <= min.
  std::int32_t Range(std::int32_t min, std::int32_t max);
  /// The next raw 32-bit output.
  std::uint32_t NextUInt();

 private:
  std::uint64_t _state = 0;
  std::uint64_t _increment = 0;
};

}  // namespace isle

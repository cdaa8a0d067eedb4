#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace isle {

/// 32-bit arithmetic for the stored counts (coins, area and stage indices). A hand-edited or hostile store
/// can hold any value, so sums stop at the ends of the range instead of wrapping: coins near the limit stay
/// at the limit, and the last area index is played again rather than turning negative.
class Saturating {
 public:
  Saturating() = delete;

  static constexpr std::int32_t Clamp(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
  }
  static constexpr std::int32_t Add(std::int32_t a, std::int32_t b) { return Clamp(std::int64_t{a} + std::int64_t{b}); }
  static constexpr std::int32_t Subtract(std::int32_t a, std::int32_t b) {
    return Clamp(std::int64_t{a} - std::int64_t{b});
  }
  /// `index` + 1, or `index` itself at the top of the range.
  static constexpr std::int32_t Next(std::int32_t index) { return Add(index, 1); }
};

}  // namespace isle

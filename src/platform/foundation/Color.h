#pragma once

#include <glm/vec4.hpp>

namespace isle {

/// A colour with four single-precision channels in 0..1.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  /// Standard HSV to RGB; hue, saturation and value in 0..1 (hue 1 wraps to 0).
  static Color FromHsv(float h, float s, float v, float alpha = 1.0f);
  /// Standard RGB to HSV of r, g and b; each result in 0..1.
  void ToHsv(float& h, float& s, float& v) const;
  /// Channel-wise linear interpolation, t unclamped.
  static Color Lerp(const Color& from, const Color& to, float t);

  glm::vec4 ToVec4() const { return {r, g, b, a}; }
  bool operator==(const Color&) const = default;
};

}  // namespace isle

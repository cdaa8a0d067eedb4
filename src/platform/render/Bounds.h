#pragma once

#include <limits>

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace isle {

/// An axis-aligned box in some space. The default box is empty (min above max), so encapsulating points
/// into it starts from nothing; an empty box stays empty through Transform.
struct Bounds {
  glm::vec3 min{std::numeric_limits<float>::infinity()};
  glm::vec3 max{-std::numeric_limits<float>::infinity()};

  /// [-0.5, 0.5]^3, the box every primitive fills before its object's scale.
  static Bounds UnitCube() { return {glm::vec3(-0.5f), glm::vec3(0.5f)}; }
  static Bounds FromCenterSize(const glm::vec3& center, const glm::vec3& size) {
    return {center - size * 0.5f, center + size * 0.5f};
  }

  /// Nothing has been put in the box yet.
  bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  /// Only meaningful when not empty.
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }

  /// Grows the box to hold `point`.
  void Encapsulate(const glm::vec3& point) {
    min = glm::min(min, point);
    max = glm::max(max, point);
  }
  /// Grows the box to hold `other`; an empty `other` changes nothing.
  void Encapsulate(const Bounds& other) {
    if (other.empty()) return;
    Encapsulate(other.min);
    Encapsulate(other.max);
  }
  bool Contains(const glm::vec3& point) const {
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y && point.z >= min.z &&
           point.z <= max.z;
  }

  /// The axis-aligned box around this box's 8 corners carried through `m` (an affine matrix). Rotations make
  /// it larger than the shape inside, as any box of a box does.
  Bounds Transform(const glm::mat4& m) const {
    if (empty()) return {};
    Bounds result;
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 p((corner & 1) != 0 ? max.x : min.x, (corner & 2) != 0 ? max.y : min.y,
                        (corner & 4) != 0 ? max.z : min.z);
      result.Encapsulate(glm::vec3(m * glm::vec4(p, 1.0f)));
    }
    return result;
  }

  bool operator==(const Bounds&) const = default;
};

}  // namespace isle

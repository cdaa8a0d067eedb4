#pragma once

#include <glm/vec2.hpp>

namespace isle {

/// An axis-aligned rectangle in canvas units, y up: (x, y) is the lower-left corner.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// Edges included, so a tap exactly on the border of two touching buttons lands on the one drawn last.
  bool Contains(glm::vec2 point) const {
    return point.x >= xMin() && point.x <= xMax() && point.y >= yMin() && point.y <= yMax();
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace isle

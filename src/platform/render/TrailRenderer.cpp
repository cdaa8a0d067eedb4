/*
 * Ages recorded points by game time, drops expired ones, and derives the ribbon's width and colour
 * from a point's age.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>

#include "platform/scene/Runtime.h"

namespace isle {

void TrailRenderer::OnUpdate() {
  const float seconds = runtime().clock().deltaTime();
  for (Point& point : _points) point.age += seconds;
  // Points are kept oldest first, so the dead ones are always a prefix.
  const auto firstAlive =
      std::find_if(_points.begin(), _points.end(), [this](const Point& point) { return point.age < time; });
  _points.erase(_points.begin(), firstAlive);
  if (emitting) _points.push_back({sceneObject().position(), 0.0f});
}

float TrailRenderer::AgeFraction(const Point& point) const {
  // A lifetime of zero or less skips the division and gives the end look.
  return time > 0.0f ? std::clamp(point.age / time, 0.0f, 1.0f) : 1.0f;
}

float TrailRenderer::WidthAt(const Point& point) const {
  const float t = AgeFraction(point);
  // At age 0.1 of 0.4, t is 0.25, so a width going from 0.3 to 0 is 0.225 here.
  return startWidth + (endWidth - startWidth) * t;
}

Color TrailRenderer::ColorAt(const Point& point) const { return Color::Lerp(startColor, endColor, AgeFraction(point)); }

}  // namespace isle

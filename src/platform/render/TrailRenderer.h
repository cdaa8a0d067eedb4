#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/foundation/Color.h"
#include "platform/scene/Component.h"

namespace isle {

/// A ribbon drawn behind a moving object. While `emitting`, it records the object's world position each
/// frame; every point lives `time` seconds of game time and then drops off the tail, so a trail that stops
/// emitting shrinks away rather than vanishing. Disabling the component hides it and freezes it.
class TrailRenderer : public Component {
 public:
  /// One recorded place of the object.
  struct Point {
    glm::vec3 position{0.0f};  ///< world space
    float age = 0.0f;          ///< seconds of game time since it was recorded
  };

  bool emitting = true;                      ///< record new points each frame
  float time = 0.4f;                         ///< seconds a point lives
  float startWidth = 0.3f;                   ///< width at the newest point, world units
  float endWidth = 0.0f;                     ///< width at a point about to drop off, world units
  Color startColor{1.0f, 1.0f, 1.0f, 0.6f};  ///< colour at the newest point
  Color endColor{1.0f, 1.0f, 1.0f, 0.0f};    ///< colour at a point about to drop off

  /// Oldest first. Valid until the next frame step or Clear.
  const std::vector<Point>& points() const { return _points; }
  /// Forgets every point at once (the object jumped, the trail must not streak across).
  void Clear() { _points.clear(); }
  /// Width and colour of a point for the renderer: blended by its age over `time`.
  float WidthAt(const Point& point) const;
  Color ColorAt(const Point& point) const;

 protected:
  void OnUpdate() override;

 private:
  float AgeFraction(const Point& point) const;

  std::vector<Point> _points;
};

}  // namespace isle

#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace isle {

class Camera;

/// Lets the player move its object by pressing on it and dragging the pointer; the object keeps its depth
/// in front of the main camera and its own z. The shipped scene does not use it (objects are dropped, not
/// dragged); it is kept for scenes that do.
class Draggable : public Component {
 public:
  bool draggable = true;  ///< whether the object may be dragged
  bool _dragging = false;
  glm::vec3 offset{0.0f};  ///< object position minus the grabbed point, taken when the press began

  bool dragging() const { return _dragging; }

  /// The world point under a screen pixel at a depth in front of `camera` (world units along its view axis).
  static glm::vec3 ScreenToWorld(const Camera& camera, glm::vec2 screen, glm::vec2 viewport, float depth);
  /// The pointer is over one of the object's mesh parts.
  bool IsUnderPointer(const Camera& camera, glm::vec2 screen, glm::vec2 viewport);

 protected:
  void OnUpdate() override;
};

}  // namespace isle

/*
 * Turns the axes or the first touch into a direction every frame; the axes are read first, and a
 * moving or resting finger overrides them.
 */
#include "presentation/DragController.h"

#include <glm/geometric.hpp>

#include "platform/scene/Runtime.h"

namespace isle {

glm::vec2 DragController::Normalize(glm::vec2 v) {
  const float length = glm::length(v);
  // The cut-off keeps a zero vector from being divided by its own length.
  return length > 0.00001f ? v / length : glm::vec2(0.0f);
}

void DragController::OnUpdate() {
  const Input& input = runtime().input();
  _direction = Normalize({input.GetAxis("Horizontal"), input.GetAxis("Vertical")});
  if (!input.touches().empty()) {
    const Touch& touch = input.touches().front();
    switch (touch.phase) {
      case TouchPhase::BEGAN:
        // The drag has no length yet, so this frame's direction still comes from the axes.
        touchPosition = touch.position;
        break;
      case TouchPhase::MOVED:
      case TouchPhase::STATIONARY:
        // Screen y runs down; the direction's y runs up like the "Vertical" axis.
        _direction = Normalize({touch.position.x - touchPosition.x, touchPosition.y - touch.position.y});
        break;
      case TouchPhase::ENDED:
      case TouchPhase::CANCELED:
        break;
    }
  }
  _moving = _direction.x != 0.0f || _direction.y != 0.0f;
}

}  // namespace isle

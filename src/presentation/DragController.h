#pragma once

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"

namespace isle {

/// Reads the axes "Horizontal" and "Vertical", or a one-finger drag, and offers every frame a unit direction
/// and whether there is any movement. A touch points from where the finger went down to where it is now.
/// The shipped scene does not use it (play is by taps); it is kept for scenes that do.
class DragController : public Component {
 public:
  glm::vec2 direction() const { return _direction; }
  bool moving() const { return _moving; }

  bool _moving = false;
  glm::vec2 _direction{0.0f};
  glm::vec2 touchPosition{0.0f};  ///< screen pixels where the current touch began

  /// v / |v|, or (0, 0) for a length of 0.00001 or less.
  static glm::vec2 Normalize(glm::vec2 v);

 protected:
  void OnUpdate() override;
};

}  // namespace isle

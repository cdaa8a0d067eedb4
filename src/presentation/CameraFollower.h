#pragma once

#include <glm/vec3.hpp>

#include "platform/foundation/Handle.h"
#include "platform/scene/Component.h"

namespace isle {

/// Keeps its object at a fixed offset from another object; a locked axis sits at the offset's value.
/// The shipped scene does not use it (the camera is driven by CameraController); it is kept for scenes that do.
class CameraFollower : public Component {
 public:
  Handle<SceneObject> followed;  ///< the object to follow; may be empty
  glm::vec3 difference{0.0f};    ///< offset added to the followed position
  bool fixedX = false;           ///< lock the x axis
  bool fixedY = false;           ///< lock the y axis
  bool fizedZ = false;           ///< lock the z axis (the field's name is kept as the scene knows it)

  void Follow(SceneObject& target) { followed = target.handle(); }

 protected:
  void OnUpdate() override;
};

}  // namespace isle

/*
 * Sets its object to the followed position plus the offset on every update; without a target the
 * object stays put.
 */
#include "presentation/CameraFollower.h"

namespace isle {

void CameraFollower::OnUpdate() {
  SceneObject* target = followed.Get();
  if (target == nullptr) return;
  const glm::vec3 p = target->position();
  const glm::vec3 base{fixedX ? 0.0f : p.x, fixedY ? 0.0f : p.y, fizedZ ? 0.0f : p.z};
  sceneObject().SetPosition(base + difference);
}

}  // namespace isle

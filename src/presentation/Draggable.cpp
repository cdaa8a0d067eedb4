/*
 * Drags an object by testing the pointer's ray against the world boxes of its mesh parts. The
 * frame of the press records the grab offset, and later frames with the pointer held apply it.
 * Both steps measure the object's depth afresh and project the pointer to that depth.
 */
#include "presentation/Draggable.h"

#include <algorithm>
#include <limits>

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Utilities.h"
#include "platform/scene/Runtime.h"

namespace isle {

namespace {
/// Slab test of a ray against a box; true when the ray meets it in front of its origin.
bool Hits(const Ray& ray, const Bounds& box) {
  // Starting at 0 rejects boxes wholly behind the origin, while an origin inside the box still
  // counts as a hit.
  float near = 0.0f;
  float far = std::numeric_limits<float>::max();
  for (int axis = 0; axis < 3; ++axis) {
    const float d = ray.direction[axis];
    const float o = ray.origin[axis];
    // The ray runs parallel to these two faces, so dividing by d is useless; the origin must
    // already lie between them.
    if (std::abs(d) < 1e-8f) {
      if (o < box.min[axis] || o > box.max[axis]) return false;
      continue;
    }
    float t0 = (box.min[axis] - o) / d;
    float t1 = (box.max[axis] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    // The stretches inside each slab must overlap: entering y at 5 after leaving x at 4 is a miss.
    if (near > far) return false;
  }
  return true;
}
}  // namespace

glm::vec3 Draggable::ScreenToWorld(const Camera& camera, glm::vec2 screen, glm::vec2 viewport, float depth) {
  const glm::vec3 eye = camera.sceneObject().position();
  const glm::vec3 forward = camera.sceneObject().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  const Ray ray = camera.ScreenPointToRay(screen, viewport);
  const glm::vec3 direction = glm::normalize(ray.GetPoint(1.0f) - eye);
  const float along = glm::dot(direction, forward);
  // Depth is measured along the view axis, so a slanted ray must go farther: with `along` 0.8,
  // depth 8 needs 10 units.
  return eye + direction * (along > 1e-6f ? depth / along : depth);
}

bool Draggable::IsUnderPointer(const Camera& camera, glm::vec2 screen, glm::vec2 viewport) {
  const Ray ray = camera.ScreenPointToRay(screen, viewport);
  bool hit = false;
  Utilities::ForEachActiveMeshPart(sceneObject(),
                                   [&](MeshRenderer& mesh) { hit = hit || Hits(ray, mesh.WorldBounds()); });
  return hit;
}

void Draggable::OnUpdate() {
  const Input& input = runtime().input();
  Camera* camera = Camera::FindMain(scene());
  // Handled before the camera check, so a release ends the drag even when there is no main camera.
  if (input.pointerWentUp()) _dragging = false;
  if (camera == nullptr) return;
  const glm::vec2 viewport = input.screenSize();
  SceneObject& object = sceneObject();
  if (input.pointerWentDown() && draggable && IsUnderPointer(*camera, input.pointerDownPosition(), viewport)) {
    _dragging = true;
    const float depth = camera->WorldToScreenPoint(object.position(), viewport).z;
    offset = object.position() - ScreenToWorld(*camera, input.pointerDownPosition(), viewport, depth);
    return;
  }
  if (_dragging && draggable && input.pointerHeld()) {
    const float depth = camera->WorldToScreenPoint(object.position(), viewport).z;
    const glm::vec3 p = ScreenToWorld(*camera, input.pointerPosition(), viewport, depth);
    object.SetPosition(glm::vec3(p.x, p.y, object.position().z) + offset);
  }
}

}  // namespace isle

/*
 * Turns a camera's pose and lens settings into matrices, and carries points between world space
 * and viewport pixels. Projection, pixel lookup and picking rays share the field of view from
 * VerticalFovFor, and both directions add viewOffset to the object's position, so a ray still goes
 * through what is drawn at its pixel while the view shakes. Nothing is cached: each call reads the
 * current pose.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Scene.h"

namespace isle {

glm::mat4 Camera::ViewMatrix() const {
  const SceneObject& object = sceneObject();
  const glm::mat4 pose =
      glm::translate(glm::mat4(1.0f), object.position() + viewOffset) * glm::mat4_cast(object.rotation());
  // Our cameras look along +z; GL's view space looks along -z, so the view axis is flipped after the inverse.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

float Camera::VerticalFovFor(float aspectRatio) const {
  if (narrowestFramedAspect <= 0.0f || aspectRatio <= 0.0f || aspectRatio >= narrowestFramedAspect) {
    return verticalFov;
  }
  // Keep tan(horizontal / 2) = aspect * tan(vertical / 2) at the framed aspect's value.
  const float tanHalf = std::tan(glm::radians(verticalFov) * 0.5f) * narrowestFramedAspect / aspectRatio;
  // With 60 degrees framed at 0.5625, an aspect of 0.45 gives 0.577 * 1.25 = 0.722, so the view
  // opens to about 71.6 degrees.
  return glm::degrees(2.0f * std::atan(tanHalf));
}

glm::mat4 Camera::ProjectionMatrix(float aspectRatio) const {
  return glm::perspective(glm::radians(VerticalFovFor(aspectRatio)), aspectRatio, nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, const glm::vec2& viewportSize) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = ProjectionMatrix(viewportSize.x / viewportSize.y) * view;
  // Here w is the depth along the view axis, zero for a point level with the camera; the tiny
  // value avoids dividing by zero.
  const float w = clip.w != 0.0f ? clip.w : 1e-12f;
  const glm::vec2 ndc(clip.x / w, clip.y / w);
  return {(ndc.x + 1.0f) * 0.5f * viewportSize.x, (1.0f - ndc.y) * 0.5f * viewportSize.y, -view.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen, const glm::vec2& viewportSize) const {
  const float aspectRatio = viewportSize.x / viewportSize.y;
  const glm::vec2 ndc(screen.x / viewportSize.x * 2.0f - 1.0f, 1.0f - screen.y / viewportSize.y * 2.0f);
  const float tanHalf = std::tan(glm::radians(VerticalFovFor(aspectRatio)) * 0.5f);
  // In the camera's own frame (+z forward), the pixel lies on the plane at distance 1 here.
  const glm::vec3 local(ndc.x * tanHalf * aspectRatio, ndc.y * tanHalf, 1.0f);
  const glm::quat rotation = sceneObject().rotation();
  Ray ray;
  // As local.z is 1, scaling by nearClip lands exactly on the near plane; the normalized direction
  // would fall short of it off-centre.
  ray.origin = sceneObject().position() + viewOffset + rotation * (local * nearClip);
  ray.direction = glm::normalize(rotation * local);
  return ray;
}

Camera* Camera::FindMain(Scene& scene) {
  Camera* first = nullptr;
  for (const auto& object : scene.objects()) {
    if (object->isDestroying() || !object->activeInHierarchy()) continue;
    Camera* camera = object->GetComponent<Camera>();
    if (camera == nullptr || !camera->enabled()) continue;
    if (object->CompareTag("MainCamera")) return camera;
    // Kept rather than returned, since a tagged camera may still follow.
    if (first == nullptr) first = camera;
  }
  return first;
}

}  // namespace isle

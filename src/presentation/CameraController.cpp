/*
 * Places the camera and shakes its view. The moves choose a target and pass it to MoveTo, which
 * tweens from wherever the camera stands at the call. Shake tweens a separate view offset, so it
 * can run during a move without either disturbing the other.
 */
#include "presentation/CameraController.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/scene/Runtime.h"

namespace isle {

glm::vec3 CameraController::GetCameraFitPosition(float highestPoint) {
  // Product first, then the sum, each in single precision: for 7 this gives exactly GAME_POSITION.z.
  const float product = highestPoint * -0.9f;
  // A top at 10 gives -9 - 13.5 = -22.5 with y at 11, so a taller stack is seen from higher and
  // farther back.
  const float z = product + -13.5f;
  return {0.0f, highestPoint + 1.0f, z};
}

void CameraController::MoveToMenu() { MoveTo(MENU_POSITION, 0.4f); }

void CameraController::MoveToGame(float transitionDuration) { MoveTo(GAME_POSITION, transitionDuration); }

void CameraController::MoveToFitGame(float highestPoint, bool preventCameraShrink) {
  glm::vec3 target = GetCameraFitPosition(highestPoint);
  if (preventCameraShrink) {
    const glm::vec3 current = sceneObject().position();
    target.y = std::max(target.y, current.y);
    // The views lie at negative z, so backing away means the smaller z. From (8, -19.8), a top at
    // 5 asks for (6, -18) and the camera stays put.
    target.z = std::min(target.z, current.z);
  }
  MoveTo(target, 0.4f);
}

void CameraController::Reset() { sceneObject().SetPosition(GAME_POSITION); }

void CameraController::Shake(float amplitude, float seconds) {
  Camera* camera = GetComponent<Camera>();
  if (camera == nullptr || seconds <= 0.0f) return;
  Handle<Camera> handle = camera->handle<Camera>();
  runtime().tweener().Animate(
      sceneObject(), 1.0f, 0.0f, seconds, Ease::LINEAR,
      [handle, amplitude, seconds](float left) {
        Camera* c = handle.Get();
        if (c == nullptr) return;
        // Two unrelated frequencies, so the shake wanders instead of buzzing along one line.
        const float t = (1.0f - left) * seconds;
        // `left` runs from 1 to 0; squaring it leaves a quarter of the amplitude at half-time.
        const float fade = left * left;
        c->viewOffset = amplitude * fade * glm::vec3(std::sin(t * 47.0f), 0.6f * std::sin(t * 61.0f + 1.3f), 0.0f);
      },
      [handle] {
        if (Camera* c = handle.Get()) c->viewOffset = glm::vec3(0.0f);
      },
      "CameraShake");
}

void CameraController::MoveTo(const glm::vec3& target, float duration) {
  SceneObject& camera = sceneObject();
  runtime().tweener().Animate(camera, camera.position(), target, duration, Ease::SINE_IN_OUT,
                              [&camera](const glm::vec3& p) { camera.SetPosition(p); });
}

}  // namespace isle

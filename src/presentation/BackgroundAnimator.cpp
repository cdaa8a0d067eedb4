/*
 * Tweens a camera's background towards a random hue; when looping, each tween's completion
 * callback calls PickColor again, so the cycle needs no per-frame update.
 */
#include "presentation/BackgroundAnimator.h"

#include "platform/render/Camera.h"
#include "platform/scene/Runtime.h"

namespace isle {

void BackgroundAnimator::OnStart() {
  camera = GetComponent<Camera>();
  if (autoStart) PickColor();
}

void BackgroundAnimator::PickColor() {
  if (camera == nullptr) return;
  const Color target = Color::FromHsv(runtime().random().Value(), colorS, colorV, 1.0f);
  // The tween holds a handle, so a camera that goes away mid-change is skipped.
  Handle<Camera> view = camera->handle<Camera>();
  runtime().tweener().Animate(
      sceneObject(), camera->backgroundColor, target, transitionDuration, Ease::SINE_IN_OUT,
      [view](const Color& c) {
        if (Camera* cam = view.Get()) cam->backgroundColor = c;
      },
      [this] {
        // Read at completion: clearing `loop` lets the running change finish, then ends the cycle.
        if (loop) PickColor();
      },
      "ColorCircle");
}

void BackgroundAnimator::PickColorInstantaneous() {
  camera->backgroundColor = Color::FromHsv(runtime().random().Value(), colorS, colorV, 1.0f);
}

}  // namespace isle

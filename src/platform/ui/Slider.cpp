/*
 * Keeps a value within 0..1 and derives it from where a canvas point falls across the widget's
 * width. UiSystem feeds it drags, asking CanDrag each time before it calls DragTo.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/scene/Runtime.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace isle {

void Slider::OnCreate() { runtime().Shared<UiSystem>(); }

void Slider::SetValue(float value) {
  const float clamped = std::clamp(value, 0.0f, 1.0f);
  if (clamped == _value) return;
  _value = clamped;
  onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float value) { _value = std::clamp(value, 0.0f, 1.0f); }

void Slider::DragTo(glm::vec2 canvasPoint) {
  const Rect rect = RectTransform::CanvasRectOf(sceneObject(), runtime().input().screenSize());
  // Guards the division below. With xMin 100 and width 200, x = 150 gives 0.25.
  if (rect.width <= 0.0f) return;
  SetValue((canvasPoint.x - rect.xMin()) / rect.width);
}

bool Slider::CanDrag() const { return interactable && isActiveAndEnabled() && RectTransform::IsShown(sceneObject()); }

}  // namespace isle

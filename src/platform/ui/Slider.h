#pragma once

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"
#include "platform/ui/UiEvent.h"

namespace isle {

/// A horizontal slider over its object's rectangle: the pointer's x across the rectangle's width is the
/// value, while a press that began on it is held.
class Slider final : public Component {
 public:
  UiEvent<float> onValueChanged;  ///< raised with the new value whenever SetValue changes it
  bool interactable = true;       ///< a non-interactable slider takes no drags

  float value() const { return _value; }
  /// Clamps to 0..1; raises onValueChanged only when the value changes.
  void SetValue(float value);
  /// Clamps to 0..1 and stores without raising onValueChanged (for code that mirrors a stored setting).
  void SetValueWithoutNotify(float value);
  /// Sets the value for a pointer at a canvas point, as a drag does.
  void DragTo(glm::vec2 canvasPoint);
  /// Shown, interactable, enabled and not being destroyed.
  bool CanDrag() const;

 protected:
  void OnCreate() override;

 private:
  float _value = 0.0f;
};

}  // namespace isle

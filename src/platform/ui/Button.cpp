/*
 * Gates a button's two events: Press and Refuse each recheck their own condition at the moment of
 * the call and raise nothing when it fails. The two conditions need opposite values of
 * `interactable`, so one press can never satisfy both.
 */
#include "platform/ui/Button.h"

#include "platform/scene/Runtime.h"
#include "platform/ui/Presence.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace isle {

void Button::OnCreate() {
  // A scene with a button needs the pointer turned into clicks.
  runtime().Shared<UiSystem>();
}

bool Button::IsVisible() const { return RectTransform::IsShown(sceneObject()); }

bool Button::CanClick() const {
  return interactable && isActiveAndEnabled() && IsVisible() && !Presence::AnyLeavingAtOrAbove(sceneObject());
}

bool Button::IsFullyShown() const { return CanClick() && Presence::AllSettledAtOrAbove(sceneObject()); }

// Presence is not consulted here, so a button on a leaving widget can still refuse.
bool Button::CanRefuse() const {
  return !interactable && isActiveAndEnabled() && IsVisible() && onRefused.listenerCount() > 0;
}

bool Button::Refuse() {
  if (!CanRefuse()) return false;
  onRefused.Invoke();
  return true;
}

bool Button::Press() {
  if (!CanClick()) return false;
  onClick.Invoke();
  return true;
}

}  // namespace isle

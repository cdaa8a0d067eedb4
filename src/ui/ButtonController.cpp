/*
 * Wraps one button: animator and button come from its own object at creation, the caption from a
 * linked label. The setters use them directly, so all three must be in place before the first
 * call.
 */
#include "ui/ButtonController.h"

#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "services/Vibrator.h"

namespace isle {

void ButtonController::OnCreate() {
  animator = GetComponent<AnimationController>();
  button = GetComponent<Button>();
}

std::string ButtonController::text() const { return textRegular->text; }

void ButtonController::SetText(const std::string& value) { textRegular->text = value; }

void ButtonController::OnClick() {
  // Looked up at each press: the services object outlives scenes, this button does not.
  if (auto* sound = Singleton::Get<SoundManager>()) sound->PlayButtonClick();
  // Get rather than Require, so a press still works when either service is absent.
  if (auto* vibrator = Singleton::Get<Vibrator>()) vibrator->VibrateTap();
}

void ButtonController::SetVisible(bool value) { animator->SetTrigger(value ? "Show" : "Hide"); }

void ButtonController::SetEnabled(bool value) { button->interactable = value; }

}  // namespace isle

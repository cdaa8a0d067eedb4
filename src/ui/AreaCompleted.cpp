/*
 * Shows and hides the panel by scale and forwards its two button clicks to callbacks set from
 * outside; a click whose callback is empty does nothing.
 */
#include "ui/AreaCompleted.h"

#include "platform/ui/AnimationController.h"

namespace isle {

void AreaCompleted::OnStart() {
  animator = GetComponent<AnimationController>();
  Hide();
}

void AreaCompleted::Show() {
  sceneObject().localScale = glm::vec3(1.0f);
  if (animator != nullptr) animator->PlayState("Show");
  if (AnimationController* button = nextAreaButtonAnimator.Get()) button->SetTrigger("Show");
  if (AnimationController* button = gotoShopButtonAnimator.Get()) button->SetTrigger("Show");
}

// Animation states are left as they are; Show plays them again.
void AreaCompleted::Hide() { sceneObject().localScale = glm::vec3(0.0f); }

void AreaCompleted::OnNextAreaButtonClick() {
  if (onNextArea) onNextArea();
}

void AreaCompleted::OnGotoShopButtonClick() {
  if (onGotoShop) onGotoShop();
}

}  // namespace isle

/*
 * Collects its labels, particle effect and resting height once at creation, then reuses them for
 * every showing. Show starts the banner, Leave plays it out, and Hide cuts it off; the animator's
 * current state is the only record of whether it is showing.
 */
#include "ui/CongratsText.h"

#include <string>

#include "content/Constants.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace isle {

void CongratsText::OnCreate() {
  animator = GetComponent<AnimationController>();
  // Read before any animation has moved the banner, since Show returns to this height each time.
  if (const auto* rect = GetComponent<RectTransform>()) _homeY = rect->anchoredPosition.y;
  // Inactive labels too: a shadow switched off in the scene must not keep an older text when it comes back.
  for (Label* label : sceneObject().GetComponentsInChildren<Label>(true)) texts.push_back(label->handle<Label>());
  if (auto* effect = sceneObject().GetComponentInChildren<ParticleSystem>(true)) {
    ps = effect->handle<ParticleSystem>();
  }
}

void CongratsText::Show() {
  const auto nTexts = static_cast<std::int32_t>(Constants::CongratsTexts.size());
  const std::int32_t index = runtime().random().Range(0, nTexts);
  // Chosen once before the loop, so the banner and its shadows carry the same words.
  const std::string chosen(Constants::CongratsTexts[static_cast<std::size_t>(index)]);
  for (const Handle<Label>& label : texts) {
    if (Label* target = label.Get()) target->text = chosen;
  }
  if (ParticleSystem* effect = ps.Get()) effect->Play();
  if (auto* rect = GetComponent<RectTransform>()) rect->anchoredPosition.y = _homeY;
  animator->PlayState("Show");
}

void CongratsText::Leave() {
  // In any other state there is nothing to play out, and a second call does not start "Leave"
  // again.
  if (animator->currentState() != "Show") return;
  if (ParticleSystem* effect = ps.Get()) effect->Stop(true, false);
  animator->PlayState("Leave");
}

// Unlike Leave, this does not look at the current state, so it also cuts short a banner that is
// already leaving.
void CongratsText::Hide() {
  if (ParticleSystem* effect = ps.Get()) effect->Stop(true, true);
  animator->PlayState("Idle");
}

}  // namespace isle

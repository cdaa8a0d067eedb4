/*
 * Shows one ad at a time for the local ad provider, with which it registers at start and
 * unregisters when destroyed. Present stores the ad, OnUpdate counts it down, and Close ends it;
 * the ad's own callbacks report both moments.
 */
#include "ui/AdPanel.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/scene/Runtime.h"
#include "platform/services/LocalAdProvider.h"
#include "platform/ui/Label.h"

namespace isle {

void AdPanel::OnStart() {
  sceneObject().localScale = glm::vec3(0.0f);
  runtime().Shared<LocalAdProvider>().SetPresenter(this);
}

void AdPanel::OnDestroy() { runtime().Shared<LocalAdProvider>().SetPresenter(nullptr); }

void AdPanel::Present(AdPresentation presentation) {
  // An ad still showing is closed first, so its closed callback runs before its data is replaced.
  if (_current) Close();
  _secondsLeft = static_cast<float>(presentation.countdownSeconds);
  _countdownDone = false;
  if (Label* title = titleText.Get()) {
    title->text = presentation.format == AdFormat::REWARDED ? "Watch to earn your reward" : "Advertisement";
  }
  _current = std::move(presentation);
  sceneObject().localScale = glm::vec3(1.0f);
  ShowText();
}

void AdPanel::OnUpdate() {
  if (!_current || _countdownDone) return;
  _secondsLeft -= runtime().clock().unscaledDeltaTime();
  if (_secondsLeft <= 0.0f) {
    // Set before the callback, which may ask countdownFinished() or close the ad; ShowText
    // therefore checks _current again.
    _countdownDone = true;
    if (_current->countdownFinished) _current->countdownFinished();
  }
  ShowText();
}

void AdPanel::ShowText() {
  Label* label = countdownText.Get();
  if (label == nullptr || !_current) return;
  if (!_countdownDone) {
    // Rounded up, so 2.1 seconds left reads 3.
    label->text = fmt::format("{} in {}", _current->format == AdFormat::REWARDED ? "Reward" : "Close",
                              static_cast<int>(std::ceil(_secondsLeft)));
  } else {
    label->text = _current->format == AdFormat::REWARDED ? "Reward earned" : "";
  }
}

void AdPanel::Close() {
  if (!_current) return;
  // Taken out before the reset destroys it, and called last, when the panel is already free for
  // another ad.
  auto closed = std::move(_current->closed);
  _current.reset();
  sceneObject().localScale = glm::vec3(0.0f);
  if (closed) closed();
}

}  // namespace isle

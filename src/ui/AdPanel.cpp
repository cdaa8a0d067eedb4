#include "ui/AdPanel.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/LocalAdProvider.h"
#include "platform/Runtime.h"
#include "platform/ui/Label.h"

namespace isle {

void AdPanel::OnStart() {
  sceneObject().localScale = glm::vec3(0.0f);
  runtime().Shared<LocalAdProvider>().SetPresenter(this);
}

void AdPanel::OnDestroy() { runtime().Shared<LocalAdProvider>().SetPresenter(nullptr); }

void AdPanel::Present(AdPresentation presentation) {
  if (current) Close();
  secondsLeft = static_cast<float>(presentation.countdownSeconds);
  countdownDone = false;
  if (Label* title = titleText.Get()) {
    title->text = presentation.format == AdFormat::REWARDED ? "Watch to earn your reward" : "Advertisement";
  }
  current = std::move(presentation);
  sceneObject().localScale = glm::vec3(1.0f);
  ShowText();
}

void AdPanel::OnUpdate() {
  if (!current || countdownDone) return;
  secondsLeft -= runtime().clock().unscaledDeltaTime();
  if (secondsLeft <= 0.0f) {
    countdownDone = true;
    if (current->countdownFinished) current->countdownFinished();
  }
  ShowText();
}

void AdPanel::ShowText() {
  Label* label = countdownText.Get();
  if (label == nullptr || !current) return;
  if (!countdownDone) {
    label->text = fmt::format("{} in {}", current->format == AdFormat::REWARDED ? "Reward" : "Close",
                              static_cast<int>(std::ceil(secondsLeft)));
  } else {
    label->text = current->format == AdFormat::REWARDED ? "Reward earned" : "";
  }
}

void AdPanel::Close() {
  if (!current) return;
  auto closed = std::move(current->closed);
  current.reset();
  sceneObject().localScale = glm::vec3(0.0f);
  if (closed) closed();
}

}  // namespace isle

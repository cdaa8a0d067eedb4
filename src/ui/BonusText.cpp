#include "ui/BonusText.h"

#include <fmt/format.h>

#include "platform/scene/Runtime.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace isle {

void BonusText::OnCreate() { animator = GetComponent<AnimationController>(); }

void BonusText::Show(const std::string& description, std::int32_t money) {
  // Successive bonuses stand at different heights; those on screen together are stacked by the game screen.
  const float r = runtime().random().Value();
  if (RectTransform* rect = GetComponent<RectTransform>()) rect->anchoredPosition = {0.0f, r * 100.0f - stackOffset};

  const std::string line = fmt::format("{0}\n+{1}    ", description, money);
  if (Label* label = text.Get()) label->text = line;
  if (Label* label = textShadow.Get()) label->text = line;
  animator->PlayState("Show");
}

void BonusText::Leave() {
  if (animator->currentState() == "Show") animator->PlayState("Leave");
}

}  // namespace isle

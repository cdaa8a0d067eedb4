#include "ui/GoalBox.h"

#include <fmt/format.h>

#include "platform/ui/AnimationController.h"
#include "platform/ui/Label.h"

namespace isle {

void GoalBox::OnCreate() { animator = GetComponent<AnimationController>(); }

bool GoalBox::visible() const { return animator->GetBool("Visible"); }

void GoalBox::SetVisible(bool value) { animator->SetBool("Visible", value); }

void GoalBox::SetProgress(std::int32_t current, std::int32_t goal) {
  goalStatusText->text = fmt::format("{0} / {1}", current, goal);
  // A new stage starts at 0: that is a reset, not an increase.
  if (current >= 1) animator->SetTrigger("Increase");
}

}  // namespace isle

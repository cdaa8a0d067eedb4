/*
 * Shows progress by building animator state names from the number passed in, so each value used
 * needs a state of that name. The state calls go through the pointer OnCreate fetches, so they
 * must come after it.
 */
#include "ui/LevelProgressController.h"

#include <string>

#include "platform/foundation/Saturating.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Label.h"

namespace isle {

void LevelProgressController::OnCreate() { animator = GetComponent<AnimationController>(); }

void LevelProgressController::SetProgress(std::int32_t value) {
  // The empty bar has no settled variant of its own.
  animator->PlayState("Part" + std::to_string(value) + (value != 0 ? "-loop" : ""));
}

void LevelProgressController::TransitionProgress(std::int32_t value) {
  // For 2 this plays "Part2", while SetProgress(2) plays "Part2-loop"; for 0 both play "Part0".
  animator->PlayState("Part" + std::to_string(value));
}

void LevelProgressController::SetInitialLevel(std::int32_t levelIndex) {
  initialLevelText->text = std::to_string(levelIndex);
  nextLevelText->text = std::to_string(Saturating::Next(levelIndex));
}

void LevelProgressController::Reset() { animator->SetTrigger("Reset"); }

void LevelProgressController::SetVisible(bool value) {
  sceneObject().localScale = glm::vec3(1.0f) * (value ? 0.7f : 0.0f);
}

}  // namespace isle

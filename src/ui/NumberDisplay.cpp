/*
 * Counts by rescheduling: CountStep floats the old number up, moves value one unit towards the
 * target and sets a timeout for the next step, while SetValueAndAnimate only works out how long a
 * step lasts.
 */
#include "ui/NumberDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/scene/Runtime.h"
#include "platform/ui/Label.h"

namespace isle {

void NumberDisplay::SetValue(std::int32_t newValue) {
  value = newValue;
  text->text = std::to_string(value);
  animText->color.a = 0.0f;
}

void NumberDisplay::SetValueAndAnimate(std::int32_t newValue, float animationDuration) {
  // Widened before subtracting, as the gap between two 32-bit values may not fit in 32 bits.
  const std::int64_t difference = std::llabs(std::int64_t{value} - std::int64_t{newValue});
  // From 10 to 15 in 1 s, each step takes 0.2 s; from 10 to 11 the cap cuts 1 s to 0.4 s.
  const float stepSeconds = difference == 0
                                ? MAX_STEP_SECONDS
                                : std::min(MAX_STEP_SECONDS, animationDuration / static_cast<float>(difference));
  CountStep(newValue, stepSeconds);
}

void NumberDisplay::CountStep(std::int32_t newValue, float stepSeconds) {
  // Reaching the target ends the chain, since no further timeout is set.
  if (value == newValue) return;
  animText->text = std::to_string(value);

  SceneObject& floating = animText->sceneObject();
  const glm::vec3 from = text->sceneObject().position();
  const glm::vec3 rise(0.0f, FLOAT_HEIGHT, 0.0f);
  // Keyed by this display: the next unit's copy takes over from one still floating.
  runtime().tweener().Animate(
      floating, 0.0f, 1.0f, stepSeconds, Ease::LINEAR,
      [label = animText, from, rise](const float& progress) {
        if (Label* copy = label.Get()) {
          copy->color.a = 1.0f - progress;
          copy->sceneObject().SetPosition(from + rise * progress);
        }
      },
      {}, TweenKey::Of(this));

  value += value < newValue ? 1 : -1;
  text->text = std::to_string(value);
  SetTimeout([this, newValue, stepSeconds] { CountStep(newValue, stepSeconds); }, stepSeconds);
}

}  // namespace isle

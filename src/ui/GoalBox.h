#pragma once

#include <cstdint>

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class Label;

/// Objects stacked against objects required in the stage, "current / goal", bumping on each increase.
class GoalBox : public TimedBehaviour {
 public:
  Handle<Label> goalStatusText;             ///< shows current / goal
  AnimationController* animator = nullptr;  ///< own, taken at creation; flag "Visible", trigger "Increase"

  /// Flag "Visible" of the controller.
  bool visible() const;
  void SetVisible(bool value);
  /// Writes "{current} / {goal}"; fires "Increase" when current is 1 or more.
  void SetProgress(std::int32_t current, std::int32_t goal);

 protected:
  void OnCreate() override;
};

}  // namespace isle

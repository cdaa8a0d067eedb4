#pragma once

#include <cstdint>

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class Label;

/// The area progress bar: the current and next area numbers and the stages done, as the segments' states
/// "Part0", "Part<n>" (filling the n-th segment) and "Part<n>-loop" (n segments settled).
class LevelProgressController : public TimedBehaviour {
 public:
  Handle<Label> initialLevelText;           ///< number of the current area, 1-based
  Handle<Label> nextLevelText;              ///< number of the following area
  AnimationController* animator = nullptr;  ///< own, taken at creation

  /// The settled bar: "Part0" for 0, else "Part<value>-loop".
  void SetProgress(std::int32_t value);
  /// The fill of a segment: "Part<value>".
  void TransitionProgress(std::int32_t value);
  /// Shows levelIndex and levelIndex + 1.
  void SetInitialLevel(std::int32_t levelIndex);
  /// Fires trigger "Reset".
  void Reset();
  /// Scale 0.7 when shown, 0 when hidden.
  void SetVisible(bool value);

 protected:
  void OnCreate() override;
};

}  // namespace isle

#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Handle.h"
#include "platform/scene/Component.h"

namespace isle {

class AnimationController;

/// How a widget comes and goes when an animator's clip moves it: the animator's states in which it is on
/// screen, and how long it takes to come in. It sits on the widget that moves (which need not carry the
/// animator). A widget without one appears and disappears at once, by its scale alone.
///
/// This is what a press is judged by: a widget stops taking presses the moment its animator leaves the
/// shown states (its hide has begun, though it is still on screen while it shrinks), and a player's eye
/// waits for it to settle before aiming at it.
class Presence : public Component {
 public:
  Handle<AnimationController> animator;  ///< the controller whose state decides
  std::vector<std::string> shownStates;  ///< the widget is on screen in these
  float settleSeconds = 0.0f;            ///< game time from entering a shown state until it stands still

  /// Its animator is in none of the shown states: hidden, or on its way out.
  bool leaving() const;
  /// In a shown state for at least settleSeconds.
  bool settled() const;

  /// Some widget at or above `object` is leaving.
  static bool AnyLeavingAtOrAbove(const SceneObject& object);
  /// Every widget at or above `object` has settled.
  static bool AllSettledAtOrAbove(const SceneObject& object);
};

}  // namespace isle

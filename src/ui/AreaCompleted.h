#pragma once

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;

/// The area-completed panel: a next-area button and a go-to-shop button, both handing over to the game
/// flow. Hidden by scale from its start; only GameUI::ShowAreaComplete shows it, which the shipped game flow
/// does not call.
class AreaCompleted : public TimedBehaviour {
 public:
  // Set in the scene.
  del onNextArea;                                      ///< the game flow's next step
  del onGotoShop;                                      ///< the game flow's shop
  Handle<AnimationController> nextAreaButtonAnimator;  ///< trigger "Show"
  Handle<AnimationController> gotoShopButtonAnimator;  ///< trigger "Show"

  AnimationController* animator = nullptr;  ///< on the same object, found at start; state "Show"

  /// Scale 1, the panel's "Show" state, then both buttons' "Show" triggers.
  void Show();
  /// Scale 0.
  void Hide();
  void OnNextAreaButtonClick();
  void OnGotoShopButtonClick();

 protected:
  void OnStart() override;
};

}  // namespace isle

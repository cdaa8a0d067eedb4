#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/UiEvent.h"

namespace isle {

/// A clickable rectangle (its object's RectTransform). UiSystem turns the pointer into presses.
class Button final : public Component {
 public:
  UiEvent<> onClick;  ///< raised by each click
  /// Raised by a press on the shown button while it is not interactable. With a listener the button takes
  /// such presses itself (so the player can be told why nothing happens); without one they go through it.
  UiEvent<> onRefused;
  bool interactable = true;    ///< a non-interactable button takes no clicks; presses go to what lies under it
  bool clickOnPress = false;   ///< false: a click fires on release over the button; true: at once on press
  bool pressOnSubmit = false;  ///< the keyboard's action key presses it too, when nothing covers its centre

  /// What a player's click does: raises onClick when the button can be clicked (CanClick). Returns whether
  /// it fired.
  bool Press();
  /// A press on the shown, non-interactable button: raises onRefused. Returns whether it was raised.
  bool Refuse();
  /// Shown and enabled but not interactable, with someone listening to onRefused.
  bool CanRefuse() const;
  /// Active in the hierarchy and no zero scale on the way up.
  bool IsVisible() const;
  /// Visible, interactable, enabled, not being destroyed, and no widget at or above it on its way out
  /// (see Presence): a hide that has begun takes the presses away at once, not when the shrink ends.
  bool CanClick() const;
  /// What a player waits for before pressing: it can be clicked and every widget at or above it has come
  /// in fully. The one rule for tests, the bot and the monkey to decide that a button is there to press.
  bool IsFullyShown() const;

 protected:
  void OnCreate() override;
};

}  // namespace isle

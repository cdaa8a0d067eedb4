#pragma once

#include <string>

#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;

/// The rating prompt. Rating opens the game's store page and remembers the rating; rating or dismissing,
/// the action given to Show runs once the dialog has closed, and only once per showing: presses that come
/// while it is already closing do nothing. The rate button is wired to OnRateButtonClick, the dismiss
/// button (and the back key) to Close.
class RateUsDialog : public TimedBehaviour {
 public:
  /// The application's package identifier in the store link; a build setting filled by the scene.
  std::string packageIdentifier = "com.islestack.game";
  /// Runs at the Close of the showing it was given with; may be empty.
  del onCloseCallback;
  AnimationController* animator = nullptr;  ///< on the same object, found at creation; flag "Visible"

  /// Opens the dialog; `callback` (may be empty) runs when it closes, never before.
  void Show(del callback);
  /// The rate button: store page, rating remembered and reported, then Close. Nothing when not open.
  void OnRateButtonClick();
  /// Hides the dialog, then runs the stored action. Nothing when not open.
  void Close();
  /// Hides the dialog without its action: the game has moved elsewhere (the menu) under it.
  void Dismiss();
  /// Shown and not yet closed.
  bool isOpen() const { return _open; }

  /// The address of the game's page in the store.
  std::string StoreURL() const;

 protected:
  void OnCreate() override;

 private:
  bool _open = false;
};

}  // namespace isle

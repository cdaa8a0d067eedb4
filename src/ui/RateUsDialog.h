#pragma once

#include <string>

#include "platform/TimedBehaviour.h"

namespace isle {

class AnimationController;
class Business;

/// The rating prompt. Rating opens the game's store page and remembers the rating; rating or dismissing,
/// the action given to Show runs once the dialog has closed. The rate button is wired to
/// OnRateButtonClick, the dismiss button to Close.
class RateUsDialog : public TimedBehaviour {
 public:
  /// The application's package identifier in the store link; a build setting filled by the scene.
  std::string packageIdentifier = "com.islestack.game";
  /// Runs at every Close; may be empty. Kept after it ran, replaced by the next Show.
  del onCloseCallback;
  AnimationController* animator = nullptr;  ///< on the same object, found at creation; flag "Visible"
  Business* business = nullptr;             ///< on the services object, found at start

  /// Opens the dialog; `callback` (may be empty) runs when it closes, never before.
  void Show(del callback);
  /// The rate button: store page, rating remembered and reported, then Close.
  void OnRateButtonClick();
  /// Hides the dialog, then runs the stored action. Every call runs it again.
  void Close();

  /// The address of the game's page in the store.
  std::string StoreURL() const;

 protected:
  void OnCreate() override;
  void OnStart() override;
};

}  // namespace isle

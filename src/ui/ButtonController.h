#pragma once

#include <string>

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class Button;
class Label;

/// The game's main buttons (next / open, shop upgrade): a caption, show and hide triggers, an enabled
/// state and a click that sounds and vibrates.
class ButtonController : public TimedBehaviour {
 public:
  Handle<Label> textRegular;                ///< the caption
  AnimationController* animator = nullptr;  ///< own, taken at creation; triggers "Show", "Hide"
  Button* button = nullptr;                 ///< own, taken at creation

  /// The caption of textRegular.
  std::string text() const;
  void SetText(const std::string& value);

  /// Wired to the button by the scene: the click sound, then a tap vibration, through the services object.
  void OnClick();
  /// Fires trigger "Show" or "Hide".
  void SetVisible(bool value);
  /// The button's interactable state. Hides Component::SetEnabled: the component itself stays enabled.
  void SetEnabled(bool value);

 protected:
  void OnCreate() override;
};

}  // namespace isle

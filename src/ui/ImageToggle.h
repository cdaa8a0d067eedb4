#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/UiEvent.h"

namespace isle {

/// A switch button showing one of two pictures on its own object's image. A press flips it and raises
/// onToggle; setting it from code only changes the picture.
class ImageToggle : public Component {
 public:
  std::string spriteOn;    ///< shown while on
  std::string spriteOff;   ///< shown while off
  UiEvent<bool> onToggle;  ///< raised after each press with the new state

  bool isOn() const { return _isOn; }
  /// Shows the matching picture, then stores the value. Does not raise onToggle.
  void SetIsOn(bool value);

 protected:
  void OnStart() override;

 private:
  void OnClick();

  bool _isOn = true;
};

}  // namespace isle

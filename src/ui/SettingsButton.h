#pragma once

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class ImageToggle;

/// The settings button and its fold-out panel of three switches (sound, vibration, high quality). The scene
/// wires the button to OnClick and each switch's onToggle to its handler.
class SettingsButton : public TimedBehaviour {
 public:
  Handle<ImageToggle> soundToggle;
  Handle<ImageToggle> vibrationToggle;
  Handle<ImageToggle> hqToggle;
  bool open = false;                        ///< the panel is folded out
  AnimationController* animator = nullptr;  ///< own, taken at creation; states "Show", "Default"

  /// Folds the panel out or in; the high-quality switch is set from storage at every press.
  void OnClick();
  void OnSoundToggle(bool value);
  void OnVibrationToggle(bool value);
  void OnToggleHQ(bool value);

 protected:
  void OnCreate() override;
  void OnStart() override;
};

}  // namespace isle

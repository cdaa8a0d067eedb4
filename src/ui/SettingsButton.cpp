/*
 * Fills the panel's switches from the stored settings and passes their changes back to the
 * services, while presses of the button fold the panel.
 */
#include "ui/SettingsButton.h"

#include "platform/ui/AnimationController.h"
#include "services/GameStorage.h"
#include "services/QualityManager.h"
#include "services/Singleton.h"
#include "ui/ImageToggle.h"

namespace isle {

void SettingsButton::OnCreate() { animator = GetComponent<AnimationController>(); }

void SettingsButton::OnStart() {
  const GameStorage& gs = Singleton::Require<GameStorage>();
  hqToggle->SetIsOn(gs.highQuality());
  soundToggle->SetIsOn(gs.soundEnabled());
  vibrationToggle->SetIsOn(gs.vibrationEnabled());
}

void SettingsButton::OnClick() {
  // Flipped before the state is chosen: from false, the first press plays "Show" and the second
  // "Default".
  open = !open;
  // The quality may have been changed elsewhere since the panel was last opened.
  hqToggle->SetIsOn(Singleton::Require<GameStorage>().highQuality());
  animator->PlayState(open ? "Show" : "Default");
}

void SettingsButton::OnSoundToggle(bool value) { Singleton::Require<GameStorage>().SetSoundEnabled(value); }

void SettingsButton::OnVibrationToggle(bool value) { Singleton::Require<GameStorage>().SetVibrationEnabled(value); }

// Goes through QualityManager, unlike the other two handlers, which set their value on GameStorage
// directly.
void SettingsButton::OnToggleHQ(bool value) { Singleton::Require<QualityManager>().SetHighQuality(value); }

}  // namespace isle

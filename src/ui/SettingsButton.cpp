/*
 * Connects three switches to stored settings: OnStart loads their pictures from storage, and each
 * press writes the new value back through its handler.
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
  gs = &Singleton::Require<GameStorage>();
  qualityManager = &Singleton::Require<QualityManager>();
  // SetIsOn does not raise onToggle, so loading the switches writes nothing back.
  hqToggle->SetIsOn(gs->highQuality());
  soundToggle->SetIsOn(gs->soundEnabled());
  vibrationToggle->SetIsOn(gs->vibrationEnabled());
}

void SettingsButton::OnClick() {
  open = !open;
  // The quality may have been changed elsewhere since the panel was last opened.
  hqToggle->SetIsOn(gs->highQuality());
  animator->PlayState(open ? "Show" : "Default");
}

void SettingsButton::OnSoundToggle(bool value) { gs->SetSoundEnabled(value); }

void SettingsButton::OnVibrationToggle(bool value) { gs->SetVibrationEnabled(value); }

// Goes through the quality manager, unlike sound and vibration, which are written directly to
// storage.
void SettingsButton::OnToggleHQ(bool value) { qualityManager->SetHighQuality(value); }

}  // namespace isle

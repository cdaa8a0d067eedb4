#include "services/SoundManager.h"

#include "platform/audio/AudioSource.h"

namespace isle {

void SoundManager::OnCreate() { audioSource = GetComponent<AudioSource>(); }

void SoundManager::PlayWaterSplash() { Play(waterSplashClip); }
void SoundManager::PlayHit() { Play(hitClip); }
void SoundManager::PlaySuccess() { Play(successClip); }
void SoundManager::PlayButtonClick() { Play(buttonClickClip); }
void SoundManager::PlayGiftOpen() { Play(giftOpenClip); }

void SoundManager::PlayFail() { Play(failClip); }

void SoundManager::SetEnabled(bool value) {
  if (audioSource != nullptr) audioSource->SetVolume(value ? 1.0f : 0.0f);
}

void SoundManager::Play(const std::shared_ptr<const AudioClip>& clip) {
  if (audioSource != nullptr) audioSource->PlayOneShot(clip);
}

}  // namespace isle

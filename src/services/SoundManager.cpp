/*
 * Turns game events into one-shots on a single audio source. The named methods hand their clip to
 * Play, while landings and streaks first choose one by strength, pitch or count.
 */
#include "services/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"

namespace isle {

void SoundManager::OnCreate() { audioSource = GetComponent<AudioSource>(); }

void SoundManager::PlayWaterSplash() { Play(waterSplashClip); }
void SoundManager::PlayHit() { Play(hitClip); }
void SoundManager::PlaySuccess() { Play(successClip); }
void SoundManager::PlayButtonClick() { Play(buttonClickClip); }
void SoundManager::PlayGiftOpen() { Play(giftOpenClip); }

void SoundManager::PlayFail() { Play(failClip); }

void SoundManager::PlayLanding(Landing kind, float strength) {
  if (!landingClips) {
    PlayHit();
    return;
  }
  // The strength spreads over levels 0 to 3 by rounding: 0.1 gives 0.3 and level 0, 0.5 gives 1.5
  // and level 2.
  const int level =
      std::clamp(static_cast<int>(std::lround(std::clamp(strength, 0.0f, 1.0f) * (N_LANDING_STRENGTHS - 1))), 0,
                 N_LANDING_STRENGTHS - 1);
  // Steps of 3 through 5 pitches visit all of them before one comes back, never the same twice in a row.
  const int pitch = _nextPitch;
  // From 0 the order is 0, 3, 1, 4, 2, shared by all kinds and strengths.
  _nextPitch = (_nextPitch + 3) % N_LANDING_PITCHES;
  Play(landingClips(kind, level, pitch));
}

void SoundManager::PlayRelease() { Play(releaseClip); }
void SoundManager::PlayPurchase() { Play(purchaseClip); }

void SoundManager::PlayStreak(std::int32_t streak) {
  // Both checks protect the unsigned arithmetic below: an empty list would wrap to a huge index.
  if (streakClips.empty() || streak < 1) return;
  const auto step = std::min(static_cast<std::size_t>(streak), streakClips.size()) - 1;
  Play(streakClips[step]);
}

void SoundManager::SetEnabled(bool value) {
  if (audioSource != nullptr) audioSource->SetVolume(value ? 1.0f : 0.0f);
}

void SoundManager::Play(const std::shared_ptr<const AudioClip>& clip) {
  if (audioSource != nullptr) audioSource->PlayOneShot(clip);
}

}  // namespace isle

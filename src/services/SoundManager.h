#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AudioSource;

/// Plays the game's sound effects as one-shots on the services object's audio source. The sound
/// setting works through the volume, so with sound off clips still start, silently.
class SoundManager : public TimedBehaviour {
 public:
  /// What a landing piece sounds like it is made of.
  enum class Landing : std::uint8_t { WOOD, METAL, STONE, SOFT };
  /// A landing's clip comes from a bank: this many impact strengths (loudness and weight), each in this
  /// many pitches that follow one another, so that no two landings in a row sound alike.
  static constexpr int N_LANDING_STRENGTHS = 4;
  static constexpr int N_LANDING_PITCHES = 5;
  using LandingBank = std::function<std::shared_ptr<const AudioClip>(Landing kind, int strength, int pitch)>;

  std::shared_ptr<const AudioClip> waterSplashClip;  ///< an object falls into the water
  std::shared_ptr<const AudioClip> hitClip;          ///< a dropped object first touches something
  std::shared_ptr<const AudioClip> successClip;      ///< a stage is completed
  std::shared_ptr<const AudioClip> buttonClickClip;  ///< a button is pressed
  std::shared_ptr<const AudioClip> giftOpenClip;     ///< the gift reward panel opens
  std::shared_ptr<const AudioClip> failClip;         ///< the stack fell and the stage starts again
  LandingBank landingClips;                          ///< a dropped piece first touches something
  std::shared_ptr<const AudioClip> releaseClip;      ///< the player lets a piece go
  std::shared_ptr<const AudioClip> purchaseClip;     ///< an upgrade is bought
  /// A centred landing's tone, one per step of the streak, rising; the last repeats for longer streaks.
  std::vector<std::shared_ptr<const AudioClip>> streakClips;
  AudioSource* audioSource = nullptr;  ///< on the same object, found at creation

  void PlayWaterSplash();
  void PlayHit();
  void PlaySuccess();
  void PlayButtonClick();
  void PlayGiftOpen();
  void PlayFail();
  /// `strength` 0 (a soft touch) to 1 (a long, heavy fall): louder, lower and brighter as it grows.
  /// Without a bank, the plain hit.
  void PlayLanding(Landing kind, float strength);
  void PlayRelease();
  void PlayPurchase();
  /// `streak` centred landings in a row, from 1.
  void PlayStreak(std::int32_t streak);
  /// Volume 1 when true, 0 when false, for every sound including those still playing.
  void SetEnabled(bool value);

 protected:
  void OnCreate() override;

 private:
  void Play(const std::shared_ptr<const AudioClip>& clip);

  int _nextPitch = 0;
};

}  // namespace isle

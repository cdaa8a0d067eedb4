#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AudioSource;

/// Plays the game's six sound effects as one-shots on the services object's audio source. The sound
/// setting works through the volume, so with sound off clips still start, silently.
class SoundManager : public TimedBehaviour {
 public:
  std::shared_ptr<const AudioClip> waterSplashClip;  ///< an object falls into the water
  std::shared_ptr<const AudioClip> hitClip;          ///< a dropped object first touches something
  std::shared_ptr<const AudioClip> successClip;      ///< a stage is completed
  std::shared_ptr<const AudioClip> buttonClickClip;  ///< a button is pressed
  std::shared_ptr<const AudioClip> giftOpenClip;     ///< the gift reward panel opens
  std::shared_ptr<const AudioClip> failClip;         ///< the stack fell and the stage starts again
  AudioSource* audioSource = nullptr;                ///< on the same object, found at creation

  void PlayWaterSplash();
  void PlayHit();
  void PlaySuccess();
  void PlayButtonClick();
  void PlayGiftOpen();
  void PlayFail();
  /// Volume 1 when true, 0 when false, for every sound including those still playing.
  void SetEnabled(bool value);

 protected:
  void OnCreate() override;

 private:
  void Play(const std::shared_ptr<const AudioClip>& clip);
};

}  // namespace isle

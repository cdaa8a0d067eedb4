#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

namespace isle {

/// Where an audio source sends its sounds: the headless recorder or a real device.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  /// Starts `clip` once, mixed over whatever is playing.
  virtual void Play(const std::shared_ptr<const AudioClip>& clip) = 0;
  /// Volume 0..1 of everything this output plays, sounds already playing included.
  virtual void SetVolume(float volume) = 0;
};

/// One audio source: plays clips one-shot and overlapping, all at one volume from 0 to 1.
/// Without an output it records what it was asked to play (headless runs and tests).
class AudioSource : public Component {
 public:
  struct Played {
    std::string clip;  ///< the clip's name
    float volume;      ///< the source's volume when it started
  };

  /// Plays kept by played(); the older half is forgotten when it fills.
  static constexpr std::size_t MAX_RECORDED = 4096;

  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip);
  float volume() const { return _volume; }
  /// Clamped to 0..1; applies at once to sounds still playing.
  void SetVolume(float value);
  /// The device this source plays through, or nullptr to only record. Must outlive the source.
  void SetOutput(AudioOutput* output);
  /// The latest plays, oldest first.
  const std::vector<Played>& played() const { return _played; }

 private:
  float _volume = 1.0f;
  AudioOutput* _output = nullptr;
  std::vector<Played> _played;
};

}  // namespace isle

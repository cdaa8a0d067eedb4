#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio/AudioSource.h"
#include "platform/foundation/Result.h"

namespace isle {

/// Plays an audio source's clips through the sound device with SDL2_mixer: one-shots on free channels,
/// overlapping, all at one volume. Opening fails on a machine without a sound device; the game then plays
/// silently.
class SdlAudioOutput : public AudioOutput {
 public:
  /// The opened device, or a failure with SDL's message.
  static Result<std::unique_ptr<SdlAudioOutput>> Open();
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;
  ~SdlAudioOutput() override;

  void Play(const std::shared_ptr<const AudioClip>& clip) override;
  void SetVolume(float volume) override;
  /// Holds every playing clip where it is (true) or lets them go on (false): the game is away meanwhile.
  void SetPaused(bool paused);

 private:
  SdlAudioOutput() = default;
  struct Chunk;
  std::unordered_map<const AudioClip*, std::unique_ptr<Chunk>> _chunks;
};

}  // namespace isle

#include "platform/audio/AudioSource.h"

#include <algorithm>

namespace isle {

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip) return;
  // A long session plays thousands of sounds; tests only look at the recent ones.
  if (_played.size() >= MAX_RECORDED) _played.erase(_played.begin(), _played.begin() + MAX_RECORDED / 2);
  _played.push_back({clip->name, _volume});
  if (_output != nullptr) _output->Play(clip);
}

void AudioSource::SetVolume(float value) {
  _volume = std::clamp(value, 0.0f, 1.0f);
  if (_output != nullptr) _output->SetVolume(_volume);
}

void AudioSource::SetOutput(AudioOutput* value) {
  _output = value;
  if (_output != nullptr) _output->SetVolume(_volume);
}

}  // namespace isle

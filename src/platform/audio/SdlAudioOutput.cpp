/*
 * Plays mono clips through SDL2_mixer on a stereo device. The first play of a clip converts it and
 * stores the result under the clip's address; later plays reuse it.
 */
#include "platform/audio/SdlAudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace isle {

struct SdlAudioOutput::Chunk {
  std::shared_ptr<const AudioClip> clip;  // keeps the samples alive while the mixer reads them
  std::vector<Sint16> stereo;
  Mix_Chunk chunk{};
};

namespace {
constexpr int RATE = 44100;
constexpr int CHANNELS = 16;
}  // namespace

Result<std::unique_ptr<SdlAudioOutput>> SdlAudioOutput::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return Fail(SDL_GetError());
  }
  if (Mix_OpenAudio(RATE, AUDIO_S16SYS, 2, 512) != 0) {
    // The message is taken before the subsystem is shut down, as later SDL calls may replace it.
    Failure failure = Fail(Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return failure;
  }
  Mix_AllocateChannels(CHANNELS);
  return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput());
}

SdlAudioOutput::~SdlAudioOutput() {
  // Playback has to stop before _chunks is cleared, because the mixer reads directly from those
  // buffers.
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  _chunks.clear();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Play(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip || clip->samples.empty()) return;
  auto& slot = _chunks[clip.get()];
  if (!slot) {
    // The device runs in stereo at 44.1 kHz; the clips are mono at that rate.
    slot = std::make_unique<Chunk>();
    // Holding the clip also keeps its address from being reused by another clip, which would then
    // find these samples.
    slot->clip = clip;
    slot->stereo.reserve(clip->samples.size() * 2);
    for (std::int16_t s : clip->samples) {
      slot->stereo.push_back(s);
      slot->stereo.push_back(s);
    }
    slot->chunk.allocated = 0;
    slot->chunk.abuf = reinterpret_cast<Uint8*>(slot->stereo.data());
    // The length is in bytes: 1000 mono samples become 2000 values, or 4000 bytes.
    slot->chunk.alen = static_cast<Uint32>(slot->stereo.size() * sizeof(Sint16));
    slot->chunk.volume = MIX_MAX_VOLUME;
  }
  // The mixer picks a free channel; when all 16 are busy the sound is dropped.
  Mix_PlayChannel(-1, &slot->chunk, 0);
}

void SdlAudioOutput::SetVolume(float volume) {
  Mix_Volume(-1, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlAudioOutput::SetPaused(bool paused) {
  if (paused) {
    Mix_Pause(-1);
  } else {
    Mix_Resume(-1);
  }
}

}  // namespace isle

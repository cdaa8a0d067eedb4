#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace isle {

/// A short sound: a name for logs and tests, and its samples (mono, 16-bit, at `sampleRate`).
struct AudioClip {
  std::string name{};                   ///< e.g. "hit"
  int sampleRate = 44100;               ///< samples per second
  std::vector<std::int16_t> samples{};  ///< mono PCM; may be empty where no audio device is used
};

}  // namespace isle

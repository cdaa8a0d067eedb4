#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"

namespace isle {

/// The game's six sound effects, synthesised once on first use: short and soft, none longer than a second.
class SoundClips {
 public:
  SoundClips() = delete;
  static std::shared_ptr<const AudioClip> WaterSplash();  ///< a watery plop
  static std::shared_ptr<const AudioClip> Hit();          ///< a wooden knock
  static std::shared_ptr<const AudioClip> Success();      ///< a bright two-note chime
  static std::shared_ptr<const AudioClip> ButtonClick();  ///< a light click
  static std::shared_ptr<const AudioClip> GiftOpen();     ///< a rising sparkle
  static std::shared_ptr<const AudioClip> Fail();         ///< a soft falling "wah-wah" and a thud
};

}  // namespace isle

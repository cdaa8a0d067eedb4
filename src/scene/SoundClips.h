#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "services/SoundManager.h"

namespace isle {

/// The game's sound effects, synthesised once on first use: short and soft, none longer than a second.
class SoundClips {
 public:
  SoundClips() = delete;
  static std::shared_ptr<const AudioClip> WaterSplash();  ///< a watery plop
  static std::shared_ptr<const AudioClip> Hit();          ///< a wooden knock
  static std::shared_ptr<const AudioClip> Success();      ///< a bright two-note chime
  static std::shared_ptr<const AudioClip> ButtonClick();  ///< a light click
  static std::shared_ptr<const AudioClip> GiftOpen();     ///< a rising sparkle
  static std::shared_ptr<const AudioClip> Fail();         ///< a soft falling "wah-wah" and a thud
  /// A landing: a knock for wood, a ring for metal, a crunching thud for stone, a muffled thump for soft
  /// things; `strength` 0..N_LANDING_STRENGTHS-1 raises the level and the brightness and lowers the pitch
  /// a little, `pitch` 0..N_LANDING_PITCHES-1 moves it by up to 9 % either way. Named "hit-KIND-S-P".
  static std::shared_ptr<const AudioClip> Landing(SoundManager::Landing kind, int strength, int pitch);
  static std::shared_ptr<const AudioClip> Release();   ///< a light airy flick
  static std::shared_ptr<const AudioClip> Purchase();  ///< coins dropping into a till, then a bright ding
  /// Step `step` (0..N_STREAK_STEPS-1) of the streak's tone: a bell climbing a major pentatonic scale.
  static std::shared_ptr<const AudioClip> Streak(int step);
  static constexpr int N_STREAK_STEPS = 8;
};

}  // namespace isle

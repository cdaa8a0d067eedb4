#pragma once

#include "platform/render/ParticleSystem.h"

namespace isle {

/// The authored particle effects of the scene.
class Effects {
 public:
  Effects() = delete;
  /// Fine slanted streaks falling over the island, looping.
  static ParticleSystem::Settings Rain();
  /// Slow green puffs drifting over the water, looping.
  static ParticleSystem::Settings ToxicGas();
  /// Pale bubbles rising off the toxic water and popping, looping; played under the gas.
  static ParticleSystem::Settings ToxicBubbles();
  /// A ring of white drops thrown up where an object enters the water, once.
  static ParticleSystem::Settings Splash();
  /// A low ring of soft dust puffed out where a dropped object lands, once.
  static ParticleSystem::Settings Dust();
  /// A bright ring of dust thrown off along the top a well-centred drop landed on, once.
  static ParticleSystem::Settings PerfectRing();
  /// Golden confetti bursting up from the island when a stage is won, once.
  static ParticleSystem::Settings Win();
  /// A soft golden glow that keeps breathing behind the presented gift, looping.
  static ParticleSystem::Settings HaloGlow();
  /// Small bright twinkles drifting out of the halo, looping.
  static ParticleSystem::Settings HaloTwinkles();
  /// The gift's lid coming off: a flash of white and gold sparks and golden coins thrown up, once.
  static ParticleSystem::Settings GiftSparkle();
  /// Coloured sparks around the opened gift, once.
  static ParticleSystem::Settings GiftBurst(const Color& color, std::int32_t seed);
};

}  // namespace isle

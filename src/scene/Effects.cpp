/*
 * Builds particle settings by value: each function fills a fresh ParticleSystem::Settings and
 * keeps no state. None of the effects plays on awake, so the scene must start them. Looping
 * effects use a steady rate and leave looping at its default, while one-shots turn looping off,
 * set the rate to zero and emit in bursts. Particle caps sit above rate times lifetime, or above
 * the sum of the bursts, so raise them together. Designated initialisers must keep the order in
 * which Settings declares its fields.
 */
#include "scene/Effects.h"

namespace isle {

// About 260 * 1.6 = 416 streaks live at once, under the cap of 600. At start speed the slowest
// travels 14 * 1.6 = 22.4 units, just enough for the emitter height of 22 that GameScene gives it;
// a shorter life would end streaks in mid-air.
ParticleSystem::Settings Effects::Rain() {
  return {
      .duration = 1.0f,
      .playOnAwake = false,
      .rateOverTime = 260.0f,
      .lifetime = 1.6f,
      .startSpeedMin = 14.0f,
      .startSpeedMax = 17.0f,
      .startSize = 0.05f,
      .startColor = {0.78f, 0.84f, 0.95f, 0.55f},
      .endColor = {0.78f, 0.84f, 0.95f, 0.35f},
      .shape = ParticleSystem::Shape::BOX,
      .shapeSize = {36.0f, 0.5f, 24.0f},
      .direction = {0.18f, -1.0f, 0.0f},
      .simulationSpace = ParticleSystem::Space::WORLD,
      .maxParticles = 600,
      .seed = 11,
      .velocityStretch = 0.035f,
  };
}

// Long life makes up for the low rate: 9 * 9 = 81 puffs overlap, under the cap of 110. End alpha
// is zero, so a puff fades out instead of vanishing.
ParticleSystem::Settings Effects::ToxicGas() {
  return {
      .duration = 4.0f,
      .playOnAwake = false,
      .rateOverTime = 9.0f,
      .lifetime = 9.0f,
      .startSpeedMin = 0.2f,
      .startSpeedMax = 0.6f,
      // Bright yellow-green drifting clouds over the dull haze: at a fifth of this strength over water the
      // same green as the fog they did not show at all.
      .startSize = 4.5f,
      .startColor = {0.84f, 1.0f, 0.3f, 0.32f},
      .endColor = {0.7f, 0.95f, 0.25f, 0.0f},
      .shape = ParticleSystem::Shape::BOX,
      .shapeSize = {30.0f, 1.0f, 18.0f},
      .direction = {1.0f, 0.25f, 0.0f},
      .randomizeDirection = 0.6f,
      .simulationSpace = ParticleSystem::Space::WORLD,
      .maxParticles = 110,
      .seed = 23,
  };
}

// Steady state is 40 * 0.9 = 36 bubbles. At most 0.8 * 0.9 = 0.72 units of travel keeps them close
// to the surface they start from.
ParticleSystem::Settings Effects::ToxicBubbles() {
  return {
      .duration = 1.0f,
      .playOnAwake = false,
      .rateOverTime = 40.0f,
      .lifetime = 0.9f,
      .startSpeedMin = 0.3f,
      .startSpeedMax = 0.8f,
      .startSize = 0.16f,
      .startColor = {0.86f, 1.0f, 0.5f, 0.95f},
      .endColor = {0.86f, 1.0f, 0.5f, 0.0f},
      .shape = ParticleSystem::Shape::BOX,
      .shapeSize = {26.0f, 0.05f, 16.0f},
      .direction = {0.0f, 1.0f, 0.0f},
      .randomizeDirection = 0.15f,
      .simulationSpace = ParticleSystem::Space::WORLD,
      .maxParticles = 60,
      .seed = 43,
  };
}

// A drop thrown straight up at 5 peaks near 25 / 19.62 = 1.27 units and is still falling when its
// 0.8 seconds end, hidden by the fade to zero alpha. The cap of 64 has room for two bursts of 28.
ParticleSystem::Settings Effects::Splash() {
  return {
      .duration = 1.0f,
      .looping = false,
      .playOnAwake = false,
      .rateOverTime = 0.0f,
      .bursts = {{.time = 0.0f, .count = 28}},
      .lifetime = 0.8f,
      .startSpeedMin = 2.5f,
      .startSpeedMax = 5.0f,
      .startSize = 0.22f,
      .startColor = {0.92f, 0.97f, 1.0f, 0.95f},
      .endColor = {0.92f, 0.97f, 1.0f, 0.0f},
      .gravity = {0.0f, -9.81f, 0.0f},
      .direction = {0.0f, 1.0f, 0.0f},
      .randomizeDirection = 0.45f,
      .simulationSpace = ParticleSystem::Space::WORLD,
      .maxParticles = 64,
      .seed = 5,
  };
}

ParticleSystem::Settings Effects::Dust() {
  return {
      .duration = 0.6f,
      .looping = false,
      .playOnAwake = false,
      .rateOverTime = 0.0f,
      .bursts = {{0.0f, 26}},
      .lifetime = 0.55f,
      .startSpeedMin = 1.4f,
      .startSpeedMax = 2.8f,
      .startSize = 0.44f,  // seen from a camera framing the whole stack: smaller puffs were lost
      .startColor = {0.95f, 0.91f, 0.82f, 0.85f},
      .endColor = {0.93f, 0.88f, 0.78f, 0.0f},
      .gravity = {0.0f, 0.6f, 0.0f},  // dust drifts up a little as it spreads
      .shape = ParticleSystem::Shape::SPHERE,
      .shapeSize = {1.2f, 0.1f, 1.2f},
      .direction = {0.0f, 0.15f, 0.0f},
      .randomizeDirection = 1.0f,
      .simulationSpace = ParticleSystem::Space::WORLD,
      .maxParticles = 32,
      .seed = 17,
  };
}

// The narrow speed range and slight randomness hold the ring together: particles travel between
// 3.2 * 0.45 = 1.44 and 4.2 * 0.45 = 1.89 units.
ParticleSystem::Settings Effects::PerfectRing() {
  return {
      .duration = 0.5f,
      .looping = false,
      .playOnAwake = false,
      .rateOverTime = 0.0f,
      .bursts = {{0.0f, 40}},
      .lifetime = 0.45f,
      .startSpeedMin = 3.2f,
      .startSpeedMax = 4.2f,
      .startSize = 0.42f,
      .startColor = {1.0f, 0.97f, 0.86f, 0.95f},
      .endColor = {1.0f, 0.93f, 0.7f, 0.0f},
      .gravity = {0.0f, 0.8f, 0.0f},
      .shape = ParticleSystem::Shape::RING,
      .shapeSize = {1.0f, 0.0f, 1.0f},
      .direction = {0.0f, 0.12f, 0.0f},
      .randomizeDirection = 0.05f,
      .simulationSpace = ParticleSystem::Space::WORLD,
      .maxParticles = 48,
      .seed = 23,
  };
}

// The second burst comes while the first is still alive, so 60 + 40 = 100 pieces share the cap of
// 200. Thrown straight up at 10 against a pull of 6, a piece peaks near 100 / 12 = 8.3 units.
ParticleSystem::Settings Effects::Win() {
  return {
      .duration = 1.5f,
      .looping = false,
      .playOnAwake = false,
      .rateOverTime = 0.0f,
      .bursts = {{.time = 0.0f, .count = 60}, {.time = 0.25f, .count = 40}},
      .lifetime = 1.8f,
      .startSpeedMin = 6.0f,
      .startSpeedMax = 10.0f,
      .startSize = 0.18f,
      .startColor = {1.0f, 0.82f, 0.21f, 1.0f},
      .endColor = {1.0f, 0.45f, 0.6f, 0.0f},
      .gravity = {0.0f, -6.0f, 0.0f},
      .shape = ParticleSystem::Shape::SPHERE,
      .shapeSize = {3.0f, 0.5f, 3.0f},
      .direction = {0.0f, 1.0f, 0.0f},
      .randomizeDirection = 0.35f,
      .simulationSpace = ParticleSystem::Space::WORLD,
      .maxParticles = 200,
      .seed = 7,
  };
}

// Large, almost still sprites overlap, about 4 * 1.4 = 5.6 at a time, and their staggered fades
// make the glow. LOCAL space keeps them attached when the halo is moved.
ParticleSystem::Settings Effects::HaloGlow() {
  return {
      .duration = 1.0f,
      .playOnAwake = false,
      .rateOverTime = 4.0f,
      .lifetime = 1.4f,
      .startSpeedMin = 0.0f,
      .startSpeedMax = 0.05f,
      .startSize = 5.0f,
      .startColor = {1.0f, 0.88f, 0.45f, 0.7f},
      .endColor = {1.0f, 0.7f, 0.3f, 0.0f},
      .simulationSpace = ParticleSystem::Space::LOCAL,
      .maxParticles = 8,
      .seed = 29,
  };
}

// LOCAL space, as for the glow, so both layers move together. The emitter is flattened in z, and
// about 16 twinkles are alive at once.
ParticleSystem::Settings Effects::HaloTwinkles() {
  return {
      .duration = 1.0f,
      .playOnAwake = false,
      .rateOverTime = 16.0f,
      .lifetime = 1.0f,
      .startSpeedMin = 0.8f,
      .startSpeedMax = 1.6f,
      .startSize = 0.14f,
      .startColor = {1.0f, 0.97f, 0.8f, 1.0f},
      .endColor = {1.0f, 0.85f, 0.4f, 0.0f},
      .shape = ParticleSystem::Shape::SPHERE,
      .shapeSize = {1.8f, 1.8f, 0.4f},
      .randomizeDirection = 1.0f,
      .simulationSpace = ParticleSystem::Space::LOCAL,
      .maxParticles = 40,
      .seed = 31,
  };
}

// The bursts come 0.12 seconds apart with a life of 1.1, so 45 + 25 = 70 sparks coexist under the
// cap of 90.
ParticleSystem::Settings Effects::GiftSparkle() {
  return {
      .duration = 1.0f,
      .looping = false,
      .playOnAwake = false,
      .rateOverTime = 0.0f,
      .bursts = {{0.0f, 45}, {0.12f, 25}},
      .lifetime = 1.1f,
      .startSpeedMin = 2.5f,
      .startSpeedMax = 6.0f,
      .startSize = 0.16f,
      .startColor = {1.0f, 0.92f, 0.45f, 1.0f},
      .endColor = {1.0f, 1.0f, 1.0f, 0.0f},
      .gravity = {0.0f, -4.0f, 0.0f},
      .direction = {0.0f, 1.0f, 0.0f},
      .randomizeDirection = 0.55f,
      .simulationSpace = ParticleSystem::Space::WORLD,
      .maxParticles = 90,
      .seed = 37,
  };
}

// The end colour repeats the caller's red, green and blue with zero alpha, so sparks fade without
// changing hue; the caller's alpha counts only at the start. Different seeds let bursts of one
// colour differ.
ParticleSystem::Settings Effects::GiftBurst(const Color& color, std::int32_t seed) {
  return {
      .duration = 1.0f,
      .looping = false,
      .playOnAwake = false,
      .rateOverTime = 0.0f,
      .bursts = {{.time = 0.0f, .count = 40}},
      .lifetime = 1.2f,
      .startSpeedMin = 2.0f,
      .startSpeedMax = 4.5f,
      .startSize = 0.12f,
      .startColor = color,
      .endColor = {color.r, color.g, color.b, 0.0f},
      .gravity = {0.0f, -2.0f, 0.0f},
      .randomizeDirection = 1.0f,
      .simulationSpace = ParticleSystem::Space::WORLD,
      .maxParticles = 80,
      .seed = seed,
  };
}

}  // namespace isle

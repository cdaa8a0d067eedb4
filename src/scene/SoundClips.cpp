/*
 * Computes the game's sound effects as 16-bit mono-style sample runs from sine waves, decaying
 * exponentials and seeded noise. A clip method passes a length, a level and a wave function to
 * Synthesise, which does the sampling, and keeps the result in a function-local static, so the
 * first call pays for the work and later ones share the same clip. Landing fills a bank entry by
 * entry, while Streak makes its whole scale at once. Noise seeds and filter memory sit in
 * variables the wave functions capture by reference, so a wave must be called once per sample, in
 * time order.
 */
#include "scene/SoundClips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace isle {

namespace {
constexpr int RATE = 44100;
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

/// Samples `seconds` of `wave(t)` (t in seconds, result about -1..1) at a gentle overall level.
std::shared_ptr<const AudioClip> Synthesise(const char* name, float seconds, float level,
                                            const std::function<float(float)>& wave) {
  // `wave` runs only inside this call, which is why callers may capture their own locals by
  // reference.
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = RATE;
  // The product is cut to whole samples: 0.06 s at 44100 Hz gives about 2646.
  const int n = static_cast<int>(seconds * static_cast<float>(RATE));
  clip->samples.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(RATE);
    // A few milliseconds of fade at both ends keep the edges from clicking.
    const float edge = std::min({1.0f, t / 0.003f, (seconds - t) / 0.01f});
    // The clamp comes before the conversion because summed partials can pass 1, and a value beyond
    // the 16-bit range would not convert properly. Full scale maps to 32767 either way, so -32768
    // is not used.
    const float v = std::clamp(wave(t) * level * edge, -1.0f, 1.0f);
    clip->samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v * 32767.0f);
  }
  return clip;
}

/// A small deterministic noise source, so the clips are the same on every run.
float Noise(std::uint32_t& state) {
  // Unsigned arithmetic wraps at 32 bits by definition, which keeps the sequence the same on every
  // platform.
  state = state * 1664525u + 1013904223u;
  // Dropping the low 8 bits leaves 0..16777215; dividing by 8388607.5 gives 0..2, and subtracting
  // 1 centres it on -1..1.
  return static_cast<float>(state >> 8u) / 8388607.5f - 1.0f;
}
}  // namespace

std::shared_ptr<const AudioClip> SoundClips::WaterSplash() {
  static const auto clip = [] {
    std::uint32_t seed = 7;
    float low = 0.0f;
    return Synthesise("splash", 0.45f, 0.55f, [&](float t) {
      // Each sample moves `low` 8 % of the way to the new noise value. That smoothing also takes
      // away much of the level, hence the gain of 2.2 below.
      low += 0.08f * (Noise(seed) - low);  // soft, low-passed noise
      // The falling frequency multiplies t inside the phase, so the pitch heard is the phase's
      // slope, 420 - 760t: it slides from 420 Hz to about 78 Hz at the end of the 0.45 s.
      const float bubble = std::sin(TWO_PI * (420.0f - 380.0f * t) * t) * std::exp(-t * 14.0f);
      return (low * 2.2f * std::exp(-t * 7.0f) + 0.5f * bubble);
    });
  }();
  return clip;
}

std::shared_ptr<const AudioClip> SoundClips::Hit() {
  static const auto clip = [] {
    std::uint32_t seed = 3;
    return Synthesise("hit", 0.18f, 0.7f, [&](float t) {
      const float body = std::sin(TWO_PI * 190.0f * t) * std::exp(-t * 38.0f);
      const float knock = std::sin(TWO_PI * 540.0f * t) * std::exp(-t * 70.0f);
      // The three layers die at different rates, noise first, then the knock, then the body, so
      // the sharp attack gives way to a low tail.
      return body + 0.5f * knock + 0.15f * Noise(seed) * std::exp(-t * 120.0f);
    });
  }();
  return clip;
}

std::shared_ptr<const AudioClip> SoundClips::Success() {
  static const auto clip = Synthesise("success", 0.8f, 0.35f, [](float t) {
    auto bell = [](float f, float start, float t2) {
      // Silent until its start; after that `u` counts from the strike, so the sine begins at zero
      // phase and enters without a jump.
      if (t2 < start) return 0.0f;
      const float u = t2 - start;
      return (std::sin(TWO_PI * f * u) + 0.3f * std::sin(TWO_PI * 2.0f * f * u)) * std::exp(-u * 5.0f);
    };
    return bell(784.0f, 0.0f, t) + bell(1175.0f, 0.12f, t);
  });
  return clip;
}

std::shared_ptr<const AudioClip> SoundClips::ButtonClick() {
  static const auto clip =
      Synthesise("click", 0.06f, 0.4f, [](float t) { return std::sin(TWO_PI * 1600.0f * t) * std::exp(-t * 90.0f); });
  return clip;
}

std::shared_ptr<const AudioClip> SoundClips::GiftOpen() {
  static const auto clip = Synthesise("gift", 0.9f, 0.3f, [](float t) {
    float v = 0.0f;
    constexpr float NOTES[] = {1047.0f, 1319.0f, 1568.0f, 2093.0f};
    for (int i = 0; i < 4; ++i) {
      // Notes start at 0, 0.09, 0.18 and 0.27 s and are summed, so earlier ones still ring under
      // later ones.
      const float start = 0.09f * static_cast<float>(i);
      if (t < start) continue;
      const float u = t - start;
      v += std::sin(TWO_PI * NOTES[i] * u) * std::exp(-u * 6.0f);
    }
    return v;
  });
  return clip;
}

std::shared_ptr<const AudioClip> SoundClips::Fail() {
  static const auto clip = [] {
    std::uint32_t seed = 13;
    return Synthesise("fail", 0.75f, 0.4f, [&](float t) {
      // Two descending tones, a little detuned, over a muffled tumble of the stack.
      auto tone = [t](float f0, float start) {
        if (t < start) return 0.0f;
        const float u = t - start;
        // As in the splash, the slope of f * u drops twice as fast as f itself: the first tone
        // goes from 392 Hz to about 286 Hz at u = 0.75.
        const float f = f0 * (1.0f - 0.18f * u);
        return (std::sin(TWO_PI * f * u) + 0.25f * std::sin(TWO_PI * 2.0f * f * u)) * std::exp(-u * 4.5f);
      };
      const float thud =
          std::sin(TWO_PI * 85.0f * t) * std::exp(-t * 12.0f) + 0.2f * Noise(seed) * std::exp(-t * 30.0f);
      return 0.6f * tone(392.0f, 0.0f) + 0.6f * tone(311.0f, 0.22f) + 0.8f * thud;
    });
  }();
  return clip;
}

namespace {

const char* LandingName(SoundManager::Landing kind) {
  switch (kind) {
    case SoundManager::Landing::WOOD:
      return "wood";
    case SoundManager::Landing::METAL:
      return "metal";
    case SoundManager::Landing::STONE:
      return "stone";
    case SoundManager::Landing::SOFT:
      return "soft";
  }
  // Reached only by a value outside the enum; SynthesiseLanding returns null for such a value.
  return "wood";
}

// Builds one landing variant. `strength` and `pitch` must already be in range, which Landing sees
// to, and both counts must be at least 2 or the divisions below have a zero divisor.
std::shared_ptr<const AudioClip> SynthesiseLanding(SoundManager::Landing kind, int strength, int pitch) {
  // s: 0 a light touch .. 1 a long heavy fall. p: the pitch of this copy.
  const float s = static_cast<float>(strength) / static_cast<float>(SoundManager::N_LANDING_STRENGTHS - 1);
  // Integer halves put the middle pitch at 0: with 3 pitches, for example, the spreads would be
  // -1, 0 and 1.
  const float spread = static_cast<float>(pitch - SoundManager::N_LANDING_PITCHES / 2) /
                       static_cast<float>(SoundManager::N_LANDING_PITCHES / 2);
  // Up to 9 % either way for the copy, then up to 8 % lower for a heavy fall: the highest copy at
  // full strength comes to 1.09 * 0.92, about 1.003.
  const float p = (1.0f + 0.09f * spread) * (1.0f - 0.08f * s);
  const float level = 0.3f + 0.6f * s;
  const std::string name =
      std::string("hit-") + LandingName(kind) + "-" + std::to_string(strength) + "-" + std::to_string(pitch);
  // Kind, strength and pitch all enter the seed, so variants differ in their noise as well as in
  // pitch, yet each comes out the same on every run.
  std::uint32_t seed = 101u + static_cast<std::uint32_t>(strength * 7 + pitch * 31 + static_cast<int>(kind) * 131);
  float low = 0.0f;
  switch (kind) {
    case SoundManager::Landing::WOOD:
      return Synthesise(name.c_str(), 0.18f, level * 0.8f, [&, p, s](float t) {
        const float body = std::sin(TWO_PI * 190.0f * p * t) * std::exp(-t * 38.0f);
        const float knock = std::sin(TWO_PI * 540.0f * p * t) * std::exp(-t * 70.0f);
        // Strength raises the share of knock and noise against the body, so a hard landing sounds
        // brighter and not just louder.
        return body + (0.3f + 0.4f * s) * knock + (0.1f + 0.15f * s) * Noise(seed) * std::exp(-t * 120.0f);
      });
    case SoundManager::Landing::METAL:
      // Inharmonic partials ringing on: a clank, not a note.
      return Synthesise(name.c_str(), 0.45f, level * 0.45f, [&, p, s](float t) {
        const float ring = std::sin(TWO_PI * 620.0f * p * t) * std::exp(-t * 9.0f) +
                           0.7f * std::sin(TWO_PI * 1487.0f * p * t) * std::exp(-t * 14.0f) +
                           0.45f * std::sin(TWO_PI * 2351.0f * p * t) * std::exp(-t * 22.0f);
        const float clank = (0.4f + 0.5f * s) * Noise(seed) * std::exp(-t * 90.0f);
        return ring + clank;
      });
    case SoundManager::Landing::STONE:
      return Synthesise(name.c_str(), 0.22f, level * 0.9f, [&, p, s](float t) {
        // A larger step than the 0.03 used for SOFT lets more high frequencies through, which
        // makes grit here and a dull thump there.
        low += 0.25f * (Noise(seed) - low);  // crunchy, low-passed grit
        const float thud = std::sin(TWO_PI * 115.0f * p * t) * std::exp(-t * 30.0f);
        return thud + (1.2f + 0.8f * s) * low * std::exp(-t * 45.0f);
      });
    case SoundManager::Landing::SOFT:
      return Synthesise(name.c_str(), 0.2f, level * 0.85f, [&, p](float t) {
        low += 0.03f * (Noise(seed) - low);  // muffled
        const float thump = std::sin(TWO_PI * 88.0f * p * t) * std::exp(-t * 26.0f);
        return thump + 1.5f * low * std::exp(-t * 35.0f);
      });
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<const AudioClip> SoundClips::Landing(SoundManager::Landing kind, int strength, int pitch) {
  constexpr int N_KINDS = 4;
  // Made on first use, on the main thread like every sound.
  static std::array<std::shared_ptr<const AudioClip>,
                    N_KINDS * SoundManager::N_LANDING_STRENGTHS * SoundManager::N_LANDING_PITCHES>
      bank;
  // Out-of-range requests get the nearest variant instead of indexing outside the bank. `kind` is
  // not clamped, so its values must stay within 0..N_KINDS-1.
  strength = std::clamp(strength, 0, SoundManager::N_LANDING_STRENGTHS - 1);
  pitch = std::clamp(pitch, 0, SoundManager::N_LANDING_PITCHES - 1);
  // Row-major order: pitch varies fastest, then strength, then kind. With 3 strengths and 3
  // pitches, for example, kind 1, strength 2, pitch 0 would be (1 * 3 + 2) * 3 + 0 = 15.
  const auto index = static_cast<std::size_t>((static_cast<int>(kind) * SoundManager::N_LANDING_STRENGTHS + strength) *
                                                  SoundManager::N_LANDING_PITCHES +
                                              pitch);
  // An empty pointer marks a variant that has not been made. This check has no lock, unlike the
  // one-time initialisation of the other clips' statics.
  if (!bank[index]) bank[index] = SynthesiseLanding(kind, strength, pitch);
  return bank[index];
}

std::shared_ptr<const AudioClip> SoundClips::Release() {
  static const auto clip = [] {
    std::uint32_t seed = 29;
    float low = 0.0f;
    float high = 0.0f;
    return Synthesise("release", 0.14f, 0.12f, [&](float t) {
      // Band-passed noise swelling and dying quickly, over a faint high tick: air moving, not an impact.
      const float n = Noise(seed);
      low += 0.35f * (n - low);
      // `high` smooths `low` a second time and so holds the deepest part of the noise; low - high
      // removes it and leaves the band between the two filters.
      high += 0.08f * (low - high);
      // Half a sine period over the clip: 0 at the start, 1 at 0.07 s, back to 0 at 0.14 s.
      const float swell = std::sin(std::numbers::pi_v<float> * std::min(t / 0.14f, 1.0f));
      return 1.6f * (low - high) * swell + 0.25f * std::sin(TWO_PI * 2400.0f * t) * std::exp(-t * 160.0f);
    });
  }();
  return clip;
}

std::shared_ptr<const AudioClip> SoundClips::Purchase() {
  static const auto clip = Synthesise("purchase", 0.6f, 0.3f, [](float t) {
    auto ting = [t](float f, float start, float decay) {
      // A decay of 40 leaves a clink at about 14 % after 0.05 s, when the next one starts, so the
      // three stay distinct.
      if (t < start) return 0.0f;
      const float u = t - start;
      return std::sin(TWO_PI * f * u) * std::exp(-u * decay);
    };
    // Three quick coin clinks, then a two-note ding.
    return 0.5f * (ting(3520.0f, 0.0f, 40.0f) + ting(3950.0f, 0.05f, 40.0f) + ting(3300.0f, 0.1f, 40.0f)) +
           ting(1568.0f, 0.16f, 7.0f) + 0.8f * ting(2093.0f, 0.24f, 6.0f);
  });
  return clip;
}

std::shared_ptr<const AudioClip> SoundClips::Streak(int step) {
  static const auto clips = [] {
    // C6 major pentatonic, upwards.
    constexpr float NOTES[N_STREAK_STEPS] = {1047.0f, 1175.0f, 1319.0f, 1568.0f, 1760.0f, 2093.0f, 2349.0f, 2637.0f};
    std::array<std::shared_ptr<const AudioClip>, N_STREAK_STEPS> made;
    for (int i = 0; i < N_STREAK_STEPS; ++i) {
      const float f = NOTES[i];
      made[static_cast<std::size_t>(i)] =
          Synthesise(("streak-" + std::to_string(i + 1)).c_str(), 0.4f, 0.28f, [f](float t) {
            return (std::sin(TWO_PI * f * t) + 0.25f * std::sin(TWO_PI * 2.0f * f * t)) * std::exp(-t * 9.0f);
          });
    }
    return made;
  }();
  // Steps past the last repeat the top tone, so a streak may grow without limit.
  return clips[static_cast<std::size_t>(std::clamp(step, 0, N_STREAK_STEPS - 1))];
}

}  // namespace isle

/*
 * Computes short sound effects sample by sample from decaying sine waves, some mixed with noise.
 * Each public method hands a wave function of time to Synthesise, which scales it, fades its ends
 * and stores 16-bit samples. The result sits in a function-local static, so later calls return the
 * same clip without computing it again. Waves with noise carry state from sample to sample and
 * rely on being called once per sample, in rising time order.
 */
#include "scene/SoundClips.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace isle {

namespace {
constexpr int RATE = 44100;
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

/// Samples `seconds` of `wave(t)` (t in seconds, result about -1..1) at a gentle overall level.
std::shared_ptr<const AudioClip> Synthesise(const char* name, float seconds, float level,
                                            const std::function<float(float)>& wave) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = RATE;
  // At 44100 samples a second, the 0.45 s splash gets 19845 samples.
  const int n = static_cast<int>(seconds * static_cast<float>(RATE));
  clip->samples.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(RATE);
    // A few milliseconds of fade at both ends keep the edges from clicking.
    const float edge = std::min({1.0f, t / 0.003f, (seconds - t) / 0.01f});
    // The clamp must come before the cast below, since converting a float outside the 16-bit range
    // is undefined. Full scale becomes 32767 or -32767.
    const float v = std::clamp(wave(t) * level * edge, -1.0f, 1.0f);
    clip->samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v * 32767.0f);
  }
  return clip;
}

/// A small deterministic noise source, so the clips are the same on every run.
float Noise(std::uint32_t& state) {
  // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The top 24 bits then map
  // onto -1..1: a state of 7 becomes 1025555898, shifts to 4006077 and gives about -0.52.
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8u) / 8388607.5f - 1.0f;
}
}  // namespace

std::shared_ptr<const AudioClip> SoundClips::WaterSplash() {
  static const auto clip = [] {
    // The wave captures these two by reference; that holds because Synthesise finishes with it
    // before this lambda returns.
    std::uint32_t seed = 7;
    float low = 0.0f;
    return Synthesise("splash", 0.45f, 0.55f, [&](float t) {
      low += 0.08f * (Noise(seed) - low);  // soft, low-passed noise
      // The phase is quadratic in t, so the pitch heard is its slope, 420 - 760t: it slides from
      // 420 Hz to 78 Hz at 0.45 s.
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
      // The decay rates layer the knock: after 0.02 s the noise is down to 9% of its start, the
      // 540 Hz part to 25% and the body to 47%.
      return body + 0.5f * knock + 0.15f * Noise(seed) * std::exp(-t * 120.0f);
    });
  }();
  return clip;
}

std::shared_ptr<const AudioClip> SoundClips::Success() {
  static const auto clip = Synthesise("success", 0.8f, 0.35f, [](float t) {
    auto bell = [](float f, float start, float t2) {
      if (t2 < start) return 0.0f;
      const float u = t2 - start;
      return (std::sin(TWO_PI * f * u) + 0.3f * std::sin(TWO_PI * 2.0f * f * u)) * std::exp(-u * 5.0f);
    };
    // Each bell stays within 1.3, so the sum times the 0.35 level peaks below 0.91 and never
    // reaches the clamp.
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
      const float start = 0.09f * static_cast<float>(i);
      // Notes enter 0.09 s apart and ring on over each other: at t = 0.2 the third is 0.02 s old
      // and the fourth is still silent.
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
        // Multiplied by u again in the sine, this drops the pitch heard twice as fast, as f0 * (1
        // - 0.36u): 392 Hz is near 321 Hz after half a second.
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

}  // namespace isle

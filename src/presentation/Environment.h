#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/foundation/Color.h"
#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class Light;
class MeshRenderer;
class ParticleSystem;

/// The look of an area: water, fog and sky colours, the main light, rain and toxic gas. It keeps no state:
/// each theme writes straight into the materials, the render settings, the light and the effects.
class Environment : public TimedBehaviour {
 public:
  // Night: deep blue water whose waves catch the moon, a cool light strong enough to show the island and
  // the pieces. At the earlier (0.2, 0.2, 0.2) water and fog under a light of 0.2 the lower part of the
  // screen was flat near-black, with no water to be seen.
  static constexpr Color NIGHT_WATER{0.09f, 0.15f, 0.32f, 1.0f};
  static constexpr Color NIGHT_MOONLIGHT_ON_WATER{0.7f, 0.76f, 0.92f, 1.0f};
  static constexpr Color NIGHT_FOG{0.08f, 0.1f, 0.19f, 1.0f};
  static constexpr Color NIGHT_LIGHT_COLOR{0.72f, 0.8f, 1.0f, 1.0f};
  static constexpr float NIGHT_LIGHT_INTENSITY = 0.5f;
  // Toxic: acid yellow-green water and a dull olive haze, so neither is the grass's green, under a gas
  // that shows.
  static constexpr Color TOXIC_WATER_HSV{0.19f, 0.78f, 0.5f, 1.0f};
  static constexpr Color TOXIC_FOG_HSV{0.2f, 0.32f, 0.6f, 1.0f};

  std::vector<Handle<MeshRenderer>> waterRenderers;  ///< the water's surfaces, each with its own material
  Handle<Light> light;
  Handle<ParticleSystem> rainPS;
  Handle<ParticleSystem> toxicGasPS;

  void ChangeToRandom(std::int32_t seed, float transitionDuration);
  void ChangeColorToToxic();
  void ChangeColorToNight();
  /// Back to the scene's own day look (the colours, light and effects it had before any theme was set).
  void ChangeColorToDay();
  void SetRainEnabled(bool value);
  void SetToxicGasEnabled(bool value);

  /// "_BaseColor" of the first water material; written to every one, always with alpha 0.71.
  Color waterBaseColor() const;
  void SetWaterBaseColor(const Color& value);
  /// "_SpecularColor" of the first water material; written to every one unchanged.
  Color waterSpecularColor() const;
  void SetWaterSpecularColor(const Color& value);

 private:
  /// The scene's day look, taken just before a theme first changes it.
  struct Palette {
    Color waterBase;
    Color waterSpecular;
    Color fog;
    Color sky;
    float lightIntensity = 1.0f;
    float shadowStrength = 1.0f;
    Color lightColor = Color::White();
  };
  void RememberDay();
  std::optional<Palette> _day;

  void SetEffectEnabled(const Handle<ParticleSystem>& effect, bool value);
  void SetFogColor(const Color& value);
  void SetSkyTint(const Color& value);
};

}  // namespace isle

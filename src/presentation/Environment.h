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
  };
  void RememberDay();
  std::optional<Palette> _day;

  void SetEffectEnabled(const Handle<ParticleSystem>& effect, bool value);
  void SetFogColor(const Color& value);
  void SetSkyTint(const Color& value);
};

}  // namespace isle

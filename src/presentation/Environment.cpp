/*
 * Switches an area between day, random, toxic and night looks by writing into the shared render
 * settings, the water materials, the main light and two particle effects. The other themes call
 * RememberDay before changing anything, and ChangeColorToDay writes the recorded colours and light
 * values back. A theme need not set everything: toxic leaves the sky, light and rain as the
 * previous look had them.
 */
#include "presentation/Environment.h"

#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Runtime.h"

namespace isle {

namespace {
constexpr float WATER_ALPHA = 0.71f;
// 221 degrees as the 0 to 1 fraction that FromHsv takes, about 0.614, a blue.
constexpr float TOXIC_SPECULAR_HUE = 221.0f / 360.0f;
}  // namespace

void Environment::RememberDay() {
  // Only the first call records; a later one would mistake a theme's colours for the day look.
  if (_day) return;
  RenderSettings& settings = runtime().Shared<RenderSettings>();
  Palette day;
  day.waterBase = waterBaseColor();
  day.waterSpecular = waterSpecularColor();
  day.fog = settings.fogColor;
  day.sky = settings.skyMaterial->GetColor("_TintColor");
  // Without a light these three fields keep the defaults of Palette.
  if (const Light* main = light.Get()) {
    day.lightIntensity = main->intensity;
    day.shadowStrength = main->shadowStrength;
    day.lightColor = main->color;
  }
  _day = day;
}

void Environment::ChangeColorToDay() {
  // Done before the early return, so the gas stops even when no day look was recorded.
  SetToxicGasEnabled(false);
  if (!_day) return;  // no theme has changed the day look yet
  SetWaterBaseColor(_day->waterBase);
  SetWaterSpecularColor(_day->waterSpecular);
  SetFogColor(_day->fog);
  SetSkyTint(_day->sky);
  if (Light* main = light.Get()) {
    main->intensity = _day->lightIntensity;
    main->shadowStrength = _day->shadowStrength;
    main->color = _day->lightColor;
  }
}

void Environment::ChangeToRandom(std::int32_t seed, float transitionDuration) {
  RememberDay();
  SetToxicGasEnabled(false);
  SetRainEnabled(false);
  Random& random = runtime().random();
  // The same seed gives the same colours. This is the runtime's own generator, so later draws from
  // it elsewhere also continue from this seed.
  random.Seed(seed);
  // This draw is thrown away: the sky uses the second value after seeding and the specular the
  // third. Removing it would change the colours of every seed.
  random.Value();
  const Color sky = Color::FromHsv(random.Value(), 0.2f, 0.8f);
  const Color specular = Color::FromHsv(random.Value(), 0.4f, 0.36f);
  SetWaterSpecularColor(specular);
  SetFogColor(sky);
  SetSkyTint(sky);
  SetWaterBaseColor(Color::FromHsv(0.5f, 0.4f, 0.84f));
  if (Light* main = light.Get()) {
    main->intensity = 0.9f;
    main->shadowStrength = 0.8f;
    // Night tints the light, so its colour is put back here along with the new intensity.
    if (_day) main->color = _day->lightColor;
  }
  RenderSettings& settings = runtime().Shared<RenderSettings>();
  runtime().tweener().Animate(sceneObject(), settings.fogColor, sky, transitionDuration, Ease::SINE_IN_OUT,
                              [&settings](const Color& c) { settings.fogColor = c; });
}

void Environment::ChangeColorToToxic() {
  RememberDay();
  // The constant carries hue, saturation and value in its r, g and b fields, so it must be
  // converted before use as a colour.
  SetWaterBaseColor(Color::FromHsv(TOXIC_WATER_HSV.r, TOXIC_WATER_HSV.g, TOXIC_WATER_HSV.b));
  SetWaterSpecularColor(Color::FromHsv(TOXIC_SPECULAR_HUE, 0.78f, 0.3f));
  SetFogColor(Color::FromHsv(TOXIC_FOG_HSV.r, TOXIC_FOG_HSV.g, TOXIC_FOG_HSV.b));
  SetEffectEnabled(toxicGasPS, true);
}

void Environment::ChangeColorToNight() {
  RememberDay();
  // A draw below 0.5 leaves the rain as it was and does not stop it.
  if (runtime().random().Value() >= 0.5f) SetEffectEnabled(rainPS, true);
  SetToxicGasEnabled(false);
  SetSkyTint(Color::FromHsv(0.875f, 0.33f, 0.23f));
  SetWaterSpecularColor(NIGHT_MOONLIGHT_ON_WATER);
  SetWaterBaseColor(NIGHT_WATER);
  SetFogColor(NIGHT_FOG);
  if (Light* main = light.Get()) {
    main->intensity = NIGHT_LIGHT_INTENSITY;
    main->shadowStrength = 0.5f;
    main->color = NIGHT_LIGHT_COLOR;
  }
}

void Environment::SetRainEnabled(bool value) { SetEffectEnabled(rainPS, value); }

void Environment::SetToxicGasEnabled(bool value) { SetEffectEnabled(toxicGasPS, value); }

void Environment::SetEffectEnabled(const Handle<ParticleSystem>& effect, bool value) {
  ParticleSystem* system = effect.Get();
  // An effect the scene does not provide is skipped, so themes work without rain or gas.
  if (system == nullptr) return;
  if (value) {
    system->Play();
  } else {
    system->Stop(true, true);
  }
}

Color Environment::waterBaseColor() const {
  MeshRenderer* first = waterRenderers.empty() ? nullptr : waterRenderers.front().Get();
  // Reading one surface is enough because the setter gives them all the same colour. Transparent
  // black stands in when the list is empty or its first surface is gone.
  return first != nullptr ? first->material->GetColor("_BaseColor") : Color::Clear();
}

void Environment::SetWaterBaseColor(const Color& value) {
  // The caller's alpha is dropped, so the remembered day colour also comes back with this one.
  const Color stored{value.r, value.g, value.b, WATER_ALPHA};
  for (const auto& water : waterRenderers) {
    if (MeshRenderer* mesh = water.Get()) mesh->material->SetColor("_BaseColor", stored);
  }
}

Color Environment::waterSpecularColor() const {
  MeshRenderer* first = waterRenderers.empty() ? nullptr : waterRenderers.front().Get();
  return first != nullptr ? first->material->GetColor("_SpecularColor") : Color::Clear();
}

void Environment::SetWaterSpecularColor(const Color& value) {
  for (const auto& water : waterRenderers) {
    if (MeshRenderer* mesh = water.Get()) mesh->material->SetColor("_SpecularColor", value);
  }
}

void Environment::SetFogColor(const Color& value) { runtime().Shared<RenderSettings>().fogColor = value; }

void Environment::SetSkyTint(const Color& value) {
  // The tint lives in the sky material itself, which is where RememberDay reads it from.
  runtime().Shared<RenderSettings>().skyMaterial->SetColor("_TintColor", value);
}

}  // namespace isle

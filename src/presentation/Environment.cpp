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
constexpr float TOXIC_HUE = 113.0f / 360.0f;
constexpr float TOXIC_SPECULAR_HUE = 221.0f / 360.0f;
}  // namespace

void Environment::RememberDay() {
  if (_day) return;
  RenderSettings& settings = runtime().Shared<RenderSettings>();
  Palette day;
  day.waterBase = waterBaseColor();
  day.waterSpecular = waterSpecularColor();
  day.fog = settings.fogColor;
  day.sky = settings.skyMaterial->GetColor("_TintColor");
  if (const Light* main = light.Get()) {
    day.lightIntensity = main->intensity;
    day.shadowStrength = main->shadowStrength;
  }
  _day = day;
}

void Environment::ChangeColorToDay() {
  SetToxicGasEnabled(false);
  if (!_day) return;  // no theme has changed the day look yet
  SetWaterBaseColor(_day->waterBase);
  SetWaterSpecularColor(_day->waterSpecular);
  SetFogColor(_day->fog);
  SetSkyTint(_day->sky);
  if (Light* main = light.Get()) {
    main->intensity = _day->lightIntensity;
    main->shadowStrength = _day->shadowStrength;
  }
}

void Environment::ChangeToRandom(std::int32_t seed, float transitionDuration) {
  RememberDay();
  SetToxicGasEnabled(false);
  SetRainEnabled(false);
  Random& random = runtime().random();
  random.Seed(seed);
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
  }
  RenderSettings& settings = runtime().Shared<RenderSettings>();
  runtime().tweener().Animate(sceneObject(), settings.fogColor, sky, transitionDuration, Ease::SINE_IN_OUT,
                              [&settings](const Color& c) { settings.fogColor = c; });
}

void Environment::ChangeColorToToxic() {
  RememberDay();
  SetWaterBaseColor(Color::FromHsv(TOXIC_HUE, 0.8f, 0.6f));
  SetWaterSpecularColor(Color::FromHsv(TOXIC_SPECULAR_HUE, 0.78f, 0.3f));
  SetFogColor(Color::FromHsv(TOXIC_HUE, 0.8f, 0.6f));
  SetEffectEnabled(toxicGasPS, true);
}

void Environment::ChangeColorToNight() {
  RememberDay();
  if (runtime().random().Value() >= 0.5f) SetEffectEnabled(rainPS, true);
  SetToxicGasEnabled(false);
  SetSkyTint(Color::FromHsv(0.875f, 0.33f, 0.23f));
  SetWaterSpecularColor({0.0f, 0.0f, 0.0f, 1.0f});
  SetWaterBaseColor({0.2f, 0.2f, 0.2f, 1.0f});
  SetFogColor({0.2f, 0.2f, 0.2f, 1.0f});
  if (Light* main = light.Get()) {
    main->intensity = 0.2f;
    main->shadowStrength = 0.5f;
  }
}

void Environment::SetRainEnabled(bool value) { SetEffectEnabled(rainPS, value); }

void Environment::SetToxicGasEnabled(bool value) { SetEffectEnabled(toxicGasPS, value); }

void Environment::SetEffectEnabled(const Handle<ParticleSystem>& effect, bool value) {
  ParticleSystem* system = effect.Get();
  if (system == nullptr) return;
  if (value) {
    system->Play();
  } else {
    system->Stop(true, true);
  }
}

Color Environment::waterBaseColor() const {
  MeshRenderer* first = waterRenderers.empty() ? nullptr : waterRenderers.front().Get();
  return first != nullptr ? first->material->GetColor("_BaseColor") : Color::Clear();
}

void Environment::SetWaterBaseColor(const Color& value) {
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
  runtime().Shared<RenderSettings>().skyMaterial->SetColor("_TintColor", value);
}

}  // namespace isle

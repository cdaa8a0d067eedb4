/*
 * Takes the stored quality choice at start and sends it through the same setter as a later toggle,
 * which logs it, stores it and switches the render level.
 */
#include "services/QualityManager.h"

#include "platform/render/RenderSettings.h"
#include "platform/scene/Runtime.h"
#include "services/GameStorage.h"

namespace isle {

void QualityManager::OnStart() {
  gs = GetComponent<GameStorage>();
  // Without a storage component the quality level is left untouched.
  if (gs != nullptr) SetHighQuality(gs->highQuality());
  frames = 0;
  done = true;
}

void QualityManager::SetHighQuality(bool value) {
  Log(value ? "TIME FOR HQ? True" : "TIME FOR HQ? False");
  if (gs != nullptr) gs->SetHighQuality(value);
  runtime().Shared<RenderSettings>().SetQualityLevel(value ? RenderSettings::HIGH_QUALITY
                                                           : RenderSettings::LOW_QUALITY);
}

}  // namespace isle

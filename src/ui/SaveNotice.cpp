/*
 * Polls the preference store's save fault and updates labels and scale only when the notice must
 * appear or vanish.
 */
#include "ui/SaveNotice.h"

#include <string>

#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Label.h"

namespace isle {

void SaveNotice::OnCreate() {
  for (Label* label : sceneObject().GetComponentsInChildren<Label>(true)) texts.push_back(label->handle<Label>());
  // Agrees with _shown starting false: OnUpdate returns early without a fault, so it would not
  // hide the panel.
  sceneObject().localScale = glm::vec3(0.0f);
}

void SaveNotice::OnUpdate() {
  const PrefStore::SaveFault fault = runtime().prefs().saveFault();
  const bool show = fault != PrefStore::SaveFault::NONE;
  if (show == _shown) return;
  _shown = show;
  // With NONE this picks OTHER_FAULT_TEXT, which goes unused because hiding blanks the labels.
  const std::string text =
      fault == PrefStore::SaveFault::DEVICE_FULL ? std::string(PrefStore::DEVICE_FULL_NOTICE) : OTHER_FAULT_TEXT;
  for (const auto& label : texts) {
    if (Label* l = label.Get()) l->text = show ? text : std::string();
  }
  // Shown and hidden as the UI shows panels: by its scale.
  sceneObject().localScale = show ? glm::vec3(1.0f) : glm::vec3(0.0f);
}

}  // namespace isle

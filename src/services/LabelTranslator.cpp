/*
 * Fetches the translation service at creation and, at start, replaces the label's text with its
 * translation; objects without a label are left alone.
 */
#include "services/LabelTranslator.h"

#include "platform/ui/Label.h"
#include "services/I18n.h"

namespace isle {

void LabelTranslator::OnCreate() { i18n = &I18n::Instance(runtime()); }

void LabelTranslator::OnStart() {
  auto* label = GetComponent<Label>();
  if (label == nullptr) return;
  label->text = i18n->Translate(label->text);
}

}  // namespace isle

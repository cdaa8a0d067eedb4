#pragma once

#include "platform/scene/Component.h"

namespace isle {

class I18n;

/// Replaces the source text of the label on its object by the translation table's text, once, when it
/// starts. Texts set later from code are not looked up.
class LabelTranslator : public Component {
 public:
  I18n* i18n = nullptr;  ///< I18n::Instance, taken at creation

 protected:
  void OnCreate() override;
  void OnStart() override;
};

}  // namespace isle

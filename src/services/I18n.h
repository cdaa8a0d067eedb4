#pragma once

#include "platform/os/Localization.h"

namespace isle {

class Runtime;

/// The game's localisation object: one per run, made on first use, over the table "Locales/en-US".
class I18n : public Localization {
 public:
  explicit I18n(Runtime& runtime);
  static I18n& Instance(Runtime& runtime);
};

}  // namespace isle

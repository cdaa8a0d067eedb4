/*
 * Binds the localisation base to one run's resources and log, shared per runtime.
 */
#include "services/I18n.h"

#include "platform/scene/Runtime.h"

namespace isle {

I18n::I18n(Runtime& runtime) : Localization(runtime.resources(), runtime.log()) {}

I18n& I18n::Instance(Runtime& runtime) { return runtime.Shared<I18n>(); }

}  // namespace isle

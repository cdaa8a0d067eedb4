#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/foundation/Handle.h"
#include "platform/scene/Component.h"

namespace isle {

/// Marks the one persistent services object. The first to be created becomes `instance` and survives scene
/// loads; a later copy destroys its whole object at creation, so services found earlier stay valid.
/// Add it first on the services object, so that a doomed copy's other components are never created.
class Singleton : public Component {
 public:
  /// The services object's Singleton, or nullptr before the first one was created (or once it is gone).
  static Singleton* instance() { return _instance.Get(); }

  /// A service component of the services object, or nullptr when there is none. For services a caller can
  /// do without (an audio output, a vibration); the others use Require.
  template <class T>
  static T* Get() {
    Singleton* services = instance();
    return services != nullptr ? services->GetComponent<T>() : nullptr;
  }

  /// A service the caller cannot work without. A scene built without it is a programming error: throws a
  /// std::logic_error that names the missing service, instead of a null pointer dereferenced later.
  template <class T>
  static T& Require() {
    if (T* service = Get<T>()) return *service;
    throw std::logic_error(MissingServiceMessage(TypeName<T>(), instance() != nullptr));
  }

  /// "GameStorage" for isle::GameStorage: the class name without its namespace.
  template <class T>
  static std::string_view TypeName() {
    // The compiler spells the type out in the function's own name ("... [with T = isle::GameStorage]" or
    // "... [T = isle::GameStorage]"), the one portable place it is written without a demangler.
    std::string_view name = __PRETTY_FUNCTION__;
    name = name.substr(name.rfind("T = ") + 4);
    name = name.substr(0, name.find_first_of(";]"));
    const std::size_t scope = name.rfind("::");
    return scope == std::string_view::npos ? name : name.substr(scope + 2);
  }

 protected:
  void OnCreate() override;

 private:
  static std::string MissingServiceMessage(std::string_view service, bool servicesExist);

  static Handle<Singleton> _instance;
};

}  // namespace isle

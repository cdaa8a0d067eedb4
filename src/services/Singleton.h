#pragma once

#include "platform/Component.h"
#include "platform/Handle.h"

namespace isle {

/// Marks the one persistent services object. The first to be created becomes `instance` and survives scene
/// loads; a later copy destroys its whole object at creation, so services found earlier stay valid.
/// Add it first on the services object, so that a doomed copy's other components are never created.
class Singleton : public Component {
 public:
  /// The services object's Singleton, or nullptr before the first one was created (or once it is gone).
  static Singleton* instance() { return _instance.Get(); }

  /// A service component of the services object, or nullptr when there is none.
  template <class T>
  static T* Get() {
    Singleton* services = instance();
    return services != nullptr ? services->GetComponent<T>() : nullptr;
  }

 protected:
  void OnCreate() override;

 private:
  static Handle<Singleton> _instance;
};

}  // namespace isle

/*
 * Keeps the first services object as the one in use and makes it persistent; a later copy destroys
 * itself before it can replace the handle.
 */
#include "services/Singleton.h"

#include <fmt/format.h>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace isle {

Handle<Singleton> Singleton::_instance;

void Singleton::OnCreate() {
  Singleton* current = _instance.Get();
  // An empty handle, before the first creation or once the holder is gone, lets this object take
  // over.
  if (current != nullptr && current != this) {
    scene().Destroy(sceneObject());
    return;
  }
  _instance = handle<Singleton>();
  sceneObject().MarkPersistent();
}

std::string Singleton::MissingServiceMessage(std::string_view service, bool servicesExist) {
  return servicesExist ? fmt::format("The services object has no {}", service)
                       : fmt::format("There is no services object to find {} on", service);
}

}  // namespace isle

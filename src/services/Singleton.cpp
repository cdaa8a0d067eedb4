#include "services/Singleton.h"

#include "platform/Scene.h"
#include "platform/SceneObject.h"

namespace isle {

Handle<Singleton> Singleton::_instance;

void Singleton::OnCreate() {
  Singleton* current = _instance.Get();
  if (current != nullptr && current != this) {
    scene().Destroy(sceneObject());
    return;
  }
  _instance = handle<Singleton>();
  sceneObject().MarkPersistent();
}

}  // namespace isle

/*
 * Reaches the scene, the runtime and the log through the owning object, so `_object` must be set
 * before these are called.
 */
#include "platform/scene/Component.h"

#include "platform/os/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace isle {

Scene& Component::scene() const { return _object->scene(); }

Runtime& Component::runtime() const { return _object->scene().runtime(); }

void Component::SetEnabled(bool value) {
  // Setting the same value again ends here, so the object is refreshed only on a real change.
  if (_enabled == value) return;
  _enabled = value;
  _object->RefreshLive();
}

bool Component::isActiveAndEnabled() const {
  return _enabled && !_destroyed && !_object->isDestroying() && _object->activeInHierarchy();
}

void Component::Log(std::string_view line) const { runtime().log().Write(line); }

void Component::Warn(std::string_view line) const { runtime().log().Warn(line); }

}  // namespace isle

/*
 * Reaches the scene, the runtime and the log through the owning object, so these calls need
 * object_ to be set first.
 */
#include "platform/Component.h"

#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"

namespace isle {

Scene& Component::scene() const { return object_->scene(); }

Runtime& Component::runtime() const { return object_->scene().runtime(); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Reached only on a real change, and after the flag is stored, so the object sees the new state.
  object_->RefreshLive();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && !object_->isDestroying() && object_->activeInHierarchy();
}

void Component::Log(std::string_view line) const { runtime().log().Write(line); }

void Component::Warn(std::string_view line) const { runtime().log().Warn(line); }

}  // namespace isle

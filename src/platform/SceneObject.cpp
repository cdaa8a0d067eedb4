/*
 * Keeps the object tree, its transforms and its active state. Transforms are stored relative to
 * the parent, and world values are worked out by walking up the parents on each call. The active
 * state is cached per object instead, so a change of the object's own flag or of its parent is
 * pushed down the hierarchy, where RefreshLive turns it into OnEnable and OnDisable.
 */
#include "platform/SceneObject.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Runtime.h"
#include "platform/Scene.h"

namespace isle {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

void SceneObject::RefreshActiveInHierarchy() {
  // This reads the parent's cached flag, so a parent must be refreshed before its children, the
  // order in which ForEachInHierarchy visits them.
  activeInHierarchy_ = activeSelf_ && (parent_ == nullptr || parent_->activeInHierarchy_);
}

void SceneObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  ForEachInHierarchy([](SceneObject& o) {
    o.RefreshActiveInHierarchy();
    o.RefreshLive();
  });
  // An object that comes alive may hold components that were never created.
  if (value) {
    scene_->WakeDormant();
    scene_->FlushCreated();
  }
}

void SceneObject::MarkPersistent() {
  // Scene::DestroyAllButPersistent tests only root objects and destroys whole hierarchies, so a
  // flag on a child alone would not save it.
  SceneObject* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  root->ForEachInHierarchy([](SceneObject& o) { o.persistent_ = true; });
}

void SceneObject::RefreshLive() {
  const bool objectLive = activeInHierarchy() && !destroying_;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // The index loop and this shared copy keep the walk valid if OnEnable or OnDisable attaches a
    // component and the vector grows.
    auto component = components_[i];
    if (!component->created_ || component->destroyed_) continue;
    const bool live = objectLive && component->enabled_;
    // Scheduled calls are dropped when the object goes inactive or is being destroyed; disabling
    // just the component keeps them.
    if (!objectLive) scene_->runtime().scheduler().DropOwner(*component);
    if (live == component->wasLive_) continue;
    // Set before the callback, so a nested refresh does not fire the same change twice.
    component->wasLive_ = live;
    if (live) {
      component->OnEnable();
    } else {
      component->OnDisable();
    }
  }
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  assert(parent != this && "an object cannot be its own parent");
  if (parent == parent_) return;
  // The world pose must be read before parent_ changes. For an object at x = 12 moved under an
  // unrotated, unscaled parent at x = 10, keepWorld gives local x = 2; otherwise a former root
  // keeps local x = 12 and lands at 22. Scale is not adjusted.
  const glm::vec3 worldPosition = position();
  const glm::quat worldRotation = rotation();
  if (parent_ != nullptr) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  if (keepWorld) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
  }
  const bool wasActive = activeInHierarchy_;
  ForEachInHierarchy([](SceneObject& o) {
    o.RefreshActiveInHierarchy();
    o.RefreshLive();
  });
  if (!wasActive && activeInHierarchy_) scene_->WakeDormant();
}

void SceneObject::ForEachInHierarchy(const std::function<void(SceneObject&)>& visit) {
  visit(*this);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInHierarchy(visit);
}

glm::mat4 SceneObject::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

glm::mat4 SceneObject::LocalToWorld() const {
  return parent_ != nullptr ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::vec3 SceneObject::position() const { return glm::vec3(LocalToWorld()[3]); }

void SceneObject::SetPosition(const glm::vec3& world) {
  localPosition = parent_ != nullptr ? glm::vec3(glm::inverse(parent_->LocalToWorld()) * glm::vec4(world, 1.0f))
                                     : world;
}

glm::quat SceneObject::rotation() const {
  return parent_ != nullptr ? parent_->rotation() * localRotation : localRotation;
}

void SceneObject::SetRotation(const glm::quat& world) {
  localRotation = parent_ != nullptr ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

void SceneObject::Rotate(const glm::vec3& localAxis, float radians) {
  // Multiplying on the right turns about the object's own axis. The axis needs a non-zero length,
  // because normalize divides by it.
  localRotation = glm::normalize(localRotation * glm::angleAxis(radians, glm::normalize(localAxis)));
}

void SceneObject::Attach(std::shared_ptr<Component> component) {
  component->object_ = this;
  components_.push_back(component);
  scene_->pendingCreate_.push_back(component);
}

}  // namespace isle

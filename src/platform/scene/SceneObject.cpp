/*
 * Keeps the scene tree consistent: who is whose child, which objects count as active, and which
 * components have been told they are live. SetActive and SetParent change one node, then walk its
 * subtree so that the cached activity is refreshed before components get OnEnable or OnDisable.
 * World poses are not stored but worked out through the parent chain on each call, so setters
 * convert world values into the parent's space.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"

namespace isle {

SceneObject::SceneObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {}

void SceneObject::RefreshActiveInHierarchy() {
  _activeInHierarchy = _activeSelf && (_parent == nullptr || _parent->_activeInHierarchy);
}

void SceneObject::SetActive(bool value) {
  if (_activeSelf == value) return;
  _activeSelf = value;
  ForEachInHierarchy([](SceneObject& o) {
    o.RefreshActiveInHierarchy();
    o.RefreshLive();
  });
  // An object that comes alive may hold components that were never created.
  if (value) {
    _scene->WakeDormant();
    _scene->FlushCreated();
  }
}

void SceneObject::MarkPersistent() {
  SceneObject* root = this;
  while (root->_parent != nullptr) root = root->_parent;
  // The whole tree is marked because scene clearing tests only roots, and a marked child would
  // still go with an unmarked root.
  root->ForEachInHierarchy([](SceneObject& o) { o._persistent = true; });
}

void SceneObject::RefreshLive() {
  const bool objectLive = activeInHierarchy() && !_destroying;
  for (std::size_t i = 0; i < _components.size(); ++i) {
    // Held by shared pointer and reached by index, since the callbacks below may add components
    // and grow the vector.
    auto component = _components[i];
    // Components not yet created are skipped; Scene::FlushCreated sends their first OnEnable after
    // OnCreate.
    if (!component->_created || component->_destroyed) continue;
    const bool live = objectLive && component->_enabled;
    if (!objectLive) _scene->runtime().scheduler().DropOwner(*component);
    if (live == component->_wasLive) continue;
    // Recorded before the callback, so a nested refresh does not send the same change twice.
    component->_wasLive = live;
    if (live) {
      component->OnEnable();
    } else {
      component->OnDisable();
    }
  }
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  assert(parent != this && "an object cannot be its own parent");
  if (parent == _parent) return;
  // The pose must be read before relinking, while the old parent still defines it. Local scale is
  // left alone even with keepWorld.
  const glm::vec3 worldPosition = position();
  const glm::quat worldRotation = rotation();
  if (_parent != nullptr) std::erase(_parent->_children, this);
  _parent = parent;
  if (_parent != nullptr) _parent->_children.push_back(this);
  if (keepWorld) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
  }
  const bool wasActive = _activeInHierarchy;
  ForEachInHierarchy([](SceneObject& o) {
    o.RefreshActiveInHierarchy();
    o.RefreshLive();
  });
  if (!wasActive && _activeInHierarchy) _scene->WakeDormant();
}

void SceneObject::ForEachInHierarchy(const std::function<void(SceneObject&)>& visit) {
  visit(*this);
  for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->ForEachInHierarchy(visit);
}

glm::mat4 SceneObject::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

glm::mat4 SceneObject::LocalToWorld() const {
  return _parent != nullptr ? _parent->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::vec3 SceneObject::position() const { return glm::vec3(LocalToWorld()[3]); }

void SceneObject::SetPosition(const glm::vec3& world) {
  // With an unrotated parent at x = 10 and scale 2, world x = 14 becomes local x = 2.
  localPosition =
      _parent != nullptr ? glm::vec3(glm::inverse(_parent->LocalToWorld()) * glm::vec4(world, 1.0f)) : world;
}

glm::quat SceneObject::rotation() const {
  return _parent != nullptr ? _parent->rotation() * localRotation : localRotation;
}

void SceneObject::SetRotation(const glm::quat& world) {
  localRotation = _parent != nullptr ? glm::normalize(glm::inverse(_parent->rotation()) * world) : world;
}

void SceneObject::Rotate(const glm::vec3& localAxis, float radians) {
  // Multiplying on the right makes the turn happen in the object's own frame.
  localRotation = glm::normalize(localRotation * glm::angleAxis(radians, glm::normalize(localAxis)));
}

void SceneObject::Attach(std::shared_ptr<Component> component) {
  component->_object = this;
  _components.push_back(component);
  _scene->_pendingCreate.push_back(component);
}

}  // namespace isle

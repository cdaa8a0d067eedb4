#include "platform/scene/Scene.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "platform/scene/Runtime.h"

namespace isle {

Scene::Scene(Runtime& runtime) : _runtime(&runtime) {}

Scene::~Scene() {
  // Tear down without lifecycle steps: the runtime is going away and components may not reach it.
  for (auto& object : _objects) {
    object->_children.clear();
    object->_parent = nullptr;
  }
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
  auto object = std::make_shared<SceneObject>(*this, std::move(name));
  SceneObject& ref = *object;
  _objects.push_back(std::move(object));
  if (parent != nullptr) ref.SetParent(parent, false);
  return ref;
}

SceneObject& Scene::Instantiate(const SceneObject& templateObject, const glm::vec3& position, const glm::quat& rotation,
                                SceneObject* parent) {
  assert(templateObject.builder() && "Instantiate needs a template with a builder");
  SceneObject& copy = templateObject.builder()(*this);
  copy.SetParent(parent, false);
  copy.SetPosition(position);
  copy.SetRotation(rotation);
  copy.SetActive(true);
  FlushCreated();
  return copy;
}

void Scene::Destroy(SceneObject& object) {
  if (object._destroying) return;
  MarkDestroying(object);
  _pendingDestroy.push_back(&object);
}

void Scene::MarkDestroying(SceneObject& object) {
  object.ForEachInHierarchy([](SceneObject& o) {
    o._destroying = true;
    o.RefreshLive();
  });
}

void Scene::DestroyAllButPersistent() {
  for (auto& object : _objects) {
    if (!object->_persistent && object->_parent == nullptr) Destroy(*object);
  }
  FlushDestroyed();
}

SceneObject* Scene::Find(std::string_view name) const {
  for (const auto& object : _objects) {
    if (!object->_destroying && object->_name == name) return object.get();
  }
  return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& object : _objects) {
    if (!object->_destroying && object->_tag == tag) return object.get();
  }
  return nullptr;
}

void Scene::FlushCreated() {
  if (_dormantMayWake) {
    // The parked components are older than the pending ones, so they go first, as they were added.
    _dormantMayWake = false;
    _dormantCreate.insert(_dormantCreate.end(), std::make_move_iterator(_pendingCreate.begin()),
                          std::make_move_iterator(_pendingCreate.end()));
    _pendingCreate = std::exchange(_dormantCreate, {});
  }
  // OnCreate may add components or objects; they are appended and handled in the same pass.
  for (std::size_t i = 0; i < _pendingCreate.size(); ++i) {
    auto component = _pendingCreate[i].lock();
    if (!component || component->_destroyed || component->_created) continue;
    SceneObject& object = *component->_object;
    if (object._destroying) continue;
    if (!object.activeInHierarchy()) {
      _dormantCreate.push_back(component);
      continue;
    }
    component->_created = true;
    _pendingStart.push_back(component);
    component->OnCreate();
    if (component->isActiveAndEnabled() && !component->_wasLive) {
      component->_wasLive = true;
      component->OnEnable();
    }
  }
  _pendingCreate.clear();
}

void Scene::RunStarts() {
  FlushCreated();
  // A start step may create objects whose components must start in this same pass. Components that are
  // not live yet (disabled, or their object inactive) wait for a later frame.
  std::vector<std::weak_ptr<Component>> waiting;
  while (!_pendingStart.empty()) {
    auto batch = std::exchange(_pendingStart, {});
    for (auto& entry : batch) {
      auto component = entry.lock();
      if (!component || component->_destroyed || component->_started) continue;
      if (!component->isActiveAndEnabled()) {
        waiting.push_back(std::move(entry));
        continue;
      }
      component->_started = true;
      component->OnStart();
    }
    FlushCreated();
  }
  _pendingStart = std::move(waiting);
}

void Scene::RunUpdates() {
  const std::size_t count = _objects.size();
  for (std::size_t i = 0; i < count; ++i) {
    SceneObject* object = _objects[i].get();
    if (object->_destroying || !object->activeInHierarchy()) continue;
    for (std::size_t j = 0; j < object->_components.size(); ++j) {
      Component* component = object->_components[j].get();
      if (component->_started && component->isActiveAndEnabled()) component->OnUpdate();
    }
  }
}

void Scene::FlushDestroyed() {
  // OnDestroy may destroy further objects; keep going until the queue is empty.
  while (!_pendingDestroy.empty()) {
    auto roots = std::move(_pendingDestroy);
    _pendingDestroy.clear();
    std::unordered_set<const SceneObject*> doomed;
    for (SceneObject* root : roots) {
      root->ForEachInHierarchy([&](SceneObject& o) { doomed.insert(&o); });
    }
    for (SceneObject* root : roots) Release(*root);
    std::erase_if(_objects, [&](const std::shared_ptr<SceneObject>& o) { return doomed.contains(o.get()); });
  }
}

void Scene::Release(SceneObject& object) {
  // Children go first, so a component's OnDestroy still finds its parent.
  for (std::size_t i = object._children.size(); i-- > 0;) Release(*object._children[i]);
  for (auto& component : object._components) {
    if (component->_destroyed) continue;
    _runtime->scheduler().DropOwner(*component);
    if (component->_created) component->OnDestroy();
    component->_destroyed = true;
  }
  if (object._parent != nullptr && !object._parent->_destroying) std::erase(object._parent->_children, &object);
}

}  // namespace isle

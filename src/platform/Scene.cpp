#include "platform/Scene.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "platform/Runtime.h"

namespace isle {

Scene::Scene(Runtime& runtime) : runtime_(&runtime) {}

Scene::~Scene() {
  // Tear down without lifecycle steps: the runtime is going away and components may not reach it.
  for (auto& object : objects_) {
    object->children_.clear();
    object->parent_ = nullptr;
  }
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
  auto object = std::make_shared<SceneObject>(*this, std::move(name));
  SceneObject& ref = *object;
  objects_.push_back(std::move(object));
  if (parent != nullptr) ref.SetParent(parent, false);
  return ref;
}

SceneObject& Scene::Instantiate(const SceneObject& templateObject, const glm::vec3& position,
                                const glm::quat& rotation, SceneObject* parent) {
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
  if (object.destroying_) return;
  MarkDestroying(object);
  pendingDestroy_.push_back(&object);
}

void Scene::MarkDestroying(SceneObject& object) {
  object.ForEachInHierarchy([](SceneObject& o) {
    o.destroying_ = true;
    o.RefreshLive();
  });
}

void Scene::DestroyAllButPersistent() {
  for (auto& object : objects_) {
    if (!object->persistent_ && object->parent_ == nullptr) Destroy(*object);
  }
  FlushDestroyed();
}

SceneObject* Scene::Find(std::string_view name) const {
  for (const auto& object : objects_) {
    if (!object->destroying_ && object->name_ == name) return object.get();
  }
  return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& object : objects_) {
    if (!object->destroying_ && object->tag_ == tag) return object.get();
  }
  return nullptr;
}

void Scene::FlushCreated() {
  if (dormantMayWake_) {
    // The parked components are older than the pending ones, so they go first, as they were added.
    dormantMayWake_ = false;
    dormantCreate_.insert(dormantCreate_.end(), std::make_move_iterator(pendingCreate_.begin()),
                          std::make_move_iterator(pendingCreate_.end()));
    pendingCreate_ = std::exchange(dormantCreate_, {});
  }
  // OnCreate may add components or objects; they are appended and handled in the same pass.
  for (std::size_t i = 0; i < pendingCreate_.size(); ++i) {
    auto component = pendingCreate_[i].lock();
    if (!component || component->destroyed_ || component->created_) continue;
    SceneObject& object = *component->object_;
    if (object.destroying_) continue;
    if (!object.activeInHierarchy()) {
      dormantCreate_.push_back(component);
      continue;
    }
    component->created_ = true;
    pendingStart_.push_back(component);
    component->OnCreate();
    if (component->isActiveAndEnabled() && !component->wasLive_) {
      component->wasLive_ = true;
      component->OnEnable();
    }
  }
  pendingCreate_.clear();
}

void Scene::RunStarts() {
  FlushCreated();
  // A start step may create objects whose components must start in this same pass. Components that are
  // not live yet (disabled, or their object inactive) wait for a later frame.
  std::vector<std::weak_ptr<Component>> waiting;
  while (!pendingStart_.empty()) {
    auto batch = std::exchange(pendingStart_, {});
    for (auto& entry : batch) {
      auto component = entry.lock();
      if (!component || component->destroyed_ || component->started_) continue;
      if (!component->isActiveAndEnabled()) {
        waiting.push_back(std::move(entry));
        continue;
      }
      component->started_ = true;
      component->OnStart();
    }
    FlushCreated();
  }
  pendingStart_ = std::move(waiting);
}

void Scene::RunUpdates() {
  const std::size_t count = objects_.size();
  for (std::size_t i = 0; i < count; ++i) {
    SceneObject* object = objects_[i].get();
    if (object->destroying_ || !object->activeInHierarchy()) continue;
    for (std::size_t j = 0; j < object->components_.size(); ++j) {
      Component* component = object->components_[j].get();
      if (component->started_ && component->isActiveAndEnabled()) component->OnUpdate();
    }
  }
}

void Scene::FlushDestroyed() {
  // OnDestroy may destroy further objects; keep going until the queue is empty.
  while (!pendingDestroy_.empty()) {
    auto roots = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    std::unordered_set<const SceneObject*> doomed;
    for (SceneObject* root : roots) {
      root->ForEachInHierarchy([&](SceneObject& o) { doomed.insert(&o); });
    }
    for (SceneObject* root : roots) Release(*root);
    std::erase_if(objects_, [&](const std::shared_ptr<SceneObject>& o) { return doomed.contains(o.get()); });
  }
}

void Scene::Release(SceneObject& object) {
  // Children go first, so a component's OnDestroy still finds its parent.
  for (std::size_t i = object.children_.size(); i-- > 0;) Release(*object.children_[i]);
  for (auto& component : object.components_) {
    if (component->destroyed_) continue;
    runtime_->scheduler().DropOwner(*component);
    if (component->created_) component->OnDestroy();
    component->destroyed_ = true;
  }
  if (object.parent_ != nullptr && !object.parent_->destroying_) std::erase(object.parent_->children_, &object);
}

}  // namespace isle

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/foundation/Handle.h"
#include "platform/scene/Component.h"

namespace isle {

class Scene;

/// A node of the scene: a name, a tag, a layer, an active flag, a place in the hierarchy, a transform
/// (local position, rotation and scale relative to the parent) and the components it owns.
/// The scene owns every object; keep a Handle, never a pointer, across frames.
class SceneObject : public std::enable_shared_from_this<SceneObject> {
 public:
  /// Rebuilds a fresh copy of a template object (see Scene::Instantiate).
  using Builder = std::function<SceneObject&(Scene&)>;

  SceneObject(Scene& scene, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  Scene& scene() const { return *_scene; }
  Handle<SceneObject> handle() { return Handle<SceneObject>(weak_from_this()); }

  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  /// Layer index; names map to indices through Layers.
  int layer() const { return _layer; }
  void SetLayer(int layer) { _layer = layer; }

  bool activeSelf() const { return _activeSelf; }
  /// Active itself and every ancestor active. Cached: kept up to date by SetActive and SetParent, because
  /// the frame asks it of every object several times.
  bool activeInHierarchy() const { return _activeInHierarchy; }
  /// Deactivating stops updates and drops the pending delayed calls of the object's components.
  void SetActive(bool value);
  /// Destroy has been called on this object or an ancestor; it goes at the end of the frame.
  bool isDestroying() const { return _destroying; }
  /// Survives Runtime::LoadScene (the services object).
  bool persistent() const { return _persistent; }
  void MarkPersistent();

  // Hierarchy
  SceneObject* parent() const { return _parent; }
  const std::vector<SceneObject*>& children() const { return _children; }
  /// Moves the object under `parent` (nullptr: a root). With keepWorld the world pose stays as it was.
  void SetParent(SceneObject* parent, bool keepWorld = true);
  /// Depth-first, parent before children, children in order.
  void ForEachInHierarchy(const std::function<void(SceneObject&)>& visit);

  // Transform
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorld() const;
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& world);
  /// World-space axis directions of the object.
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  /// Turns the object about an axis given in its own frame (angle in radians).
  void Rotate(const glm::vec3& localAxis, float radians);

  // Components
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false);
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false);
  const std::vector<std::shared_ptr<Component>>& components() const { return _components; }

  /// A builder that makes an independent copy of this object (set on templates).
  const Builder& builder() const { return _builder; }
  void SetBuilder(Builder builder) { _builder = std::move(builder); }

 private:
  friend class Scene;
  friend class Component;
  void Attach(std::shared_ptr<Component> component);
  void RefreshLive();
  /// Re-reads the cached hierarchy activity from the parent's; call parent-first.
  void RefreshActiveInHierarchy();

  Scene* _scene;
  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _destroying = false;
  bool _persistent = false;
  SceneObject* _parent = nullptr;
  std::vector<SceneObject*> _children;
  std::vector<std::shared_ptr<Component>> _components;
  Builder _builder;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  auto component = std::make_shared<T>(std::forward<Args>(args)...);
  T& ref = *component;
  Attach(std::move(component));
  return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : _components) {
    if (c->_destroyed) continue;
    if constexpr (std::is_final_v<T>) {
      // Nothing derives from a final kind, so its exact type says it all, at a fraction of a cast's cost:
      // the screens ask every object on show each frame whether it holds a button, a slider or an image.
      const Component& component = *c;
      if (typeid(component) == typeid(T)) return static_cast<T*>(c.get());
    } else if (auto* typed = dynamic_cast<T*>(c.get())) {
      return typed;
    }
  }
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) {
  T* found = nullptr;
  ForEachInHierarchy([&](SceneObject& o) {
    if (found || (!includeInactive && !o.activeInHierarchy())) return;
    found = o.GetComponent<T>();
  });
  return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) {
  std::vector<T*> found;
  ForEachInHierarchy([&](SceneObject& o) {
    if (!includeInactive && !o.activeInHierarchy()) return;
    for (const auto& c : o._components) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->_destroyed) found.push_back(typed);
    }
  });
  return found;
}

template <class T>
T* Component::GetComponent() const {
  return _object->GetComponent<T>();
}

}  // namespace isle

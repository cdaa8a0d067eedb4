#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/SceneObject.h"

namespace isle {

class Runtime;

/// Owns every scene object. Creation is immediate; destruction is queued and carried out at the end of the
/// frame, children with their parent, so that handles read empty from then on.
class Scene {
 public:
  explicit Scene(Runtime& runtime);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  Runtime& runtime() const { return *_runtime; }

  /// A new, active object under `parent` (a root when nullptr), at the parent's origin.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  /// A fresh copy of a template object, built by the template's builder, placed at a world pose, active,
  /// and with its components created before this returns.
  SceneObject& Instantiate(const SceneObject& templateObject, const glm::vec3& position, const glm::quat& rotation,
                           SceneObject* parent = nullptr);
  /// Queues the object and its hierarchy for destruction at the end of the frame. Calling it again, or on an
  /// object already queued, does nothing.
  void Destroy(SceneObject& object);
  /// Destroys every object that is not persistent, at once (used between scene loads, outside the frame).
  void DestroyAllButPersistent();

  /// The first root-level or nested object with the given name, or nullptr.
  SceneObject* Find(std::string_view name) const;
  /// The first object with the tag, or nullptr.
  SceneObject* FindWithTag(std::string_view tag) const;
  std::size_t objectCount() const { return _objects.size(); }
  const std::vector<std::shared_ptr<SceneObject>>& objects() const { return _objects; }

  // Frame steps, called by Runtime in this order.
  /// Runs OnCreate of components added since the last call, on active objects, in the order added.
  void FlushCreated();
  /// Runs OnStart of live components that have not started; repeats until no new one appears.
  void RunStarts();
  /// OnUpdate of every live, started component, objects in creation order. Objects created during the pass
  /// wait for the next frame.
  void RunUpdates();
  /// Carries out the queued destructions.
  void FlushDestroyed();

 private:
  friend class SceneObject;
  void MarkDestroying(SceneObject& object);
  /// Something became active: components parked on inactive objects get another look at the next flush.
  void WakeDormant() { _dormantMayWake = true; }
  void Release(SceneObject& object);

  Runtime* _runtime;
  std::vector<std::shared_ptr<SceneObject>> _objects;
  std::vector<std::weak_ptr<Component>> _pendingCreate;
  /// Added to objects that were inactive at the last flush (mostly template objects): looked at again only
  /// after an activation, so inactive templates cost nothing per frame.
  std::vector<std::weak_ptr<Component>> _dormantCreate;
  bool _dormantMayWake = false;
  /// Created, not yet started; what RunStarts looks at instead of every component of the scene.
  std::vector<std::weak_ptr<Component>> _pendingStart;
  std::vector<SceneObject*> _pendingDestroy;
};

}  // namespace isle

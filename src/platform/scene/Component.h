#pragma once

#include <memory>
#include <string_view>

#include "platform/foundation/Handle.h"

namespace isle {

class Runtime;
class Scene;
class SceneObject;
struct CollisionEvent;

/// Base of everything attached to a scene object. The lifecycle, in order:
///  - OnCreate: once, the first time the object is active after the component was added, when the code that
///    built the object hands it to the scene (end of a build or of an Instantiate) or at latest at the start
///    of the next frame. Components on the same object find each other here.
///  - OnStart: once, before the component's first OnUpdate, in the frame after OnCreate at the latest.
///    A component created during another's OnStart is started in the same pass.
///  - OnUpdate: every frame while the object is active in its hierarchy and the component is enabled.
///  - OnEnable / OnDisable: when the object's activity in its hierarchy or the enabled flag changes.
///  - OnDestroy: once, when the scene destroys the object (at the end of the frame of the Destroy call).
/// Physics events (OnCollisionBegin, OnTriggerEnter) arrive between frames, on the main thread.
class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  SceneObject& sceneObject() const { return *_object; }
  Scene& scene() const;
  Runtime& runtime() const;

  bool enabled() const { return _enabled; }
  void SetEnabled(bool value);
  /// Enabled, on an object active in its hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;
  bool started() const { return _started; }

  /// A weak handle to this component.
  template <class T = Component>
  Handle<T> handle() {
    return Handle<T>(std::static_pointer_cast<T>(shared_from_this()));
  }

  /// A component of type T on the same object, or nullptr.
  template <class T>
  T* GetComponent() const;

  /// Writes one plain line to the game's log.
  void Log(std::string_view line) const;
  /// Writes a line that reports a fault to the game's log, which keeps it even if a crash follows.
  void Warn(std::string_view line) const;

 protected:
  virtual void OnCreate() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 public:
  /// A body of this object's collider started touching another body.
  virtual void OnCollisionBegin(const CollisionEvent&) {}
  /// This object's collider entered the trigger volume `volume`.
  virtual void OnTriggerEnter(SceneObject& volume) { (void)volume; }

 private:
  friend class SceneObject;
  friend class Scene;

  SceneObject* _object = nullptr;
  bool _enabled = true;
  bool _created = false;
  bool _started = false;
  bool _destroyed = false;
  bool _wasLive = false;  ///< Last OnEnable/OnDisable state delivered, so each edge is reported once.
};

}  // namespace isle

// Component's templates reach into the object that owns it.
#include "platform/scene/SceneObject.h"  // IWYU pragma: export

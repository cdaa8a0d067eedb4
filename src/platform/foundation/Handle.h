#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

namespace isle {

/// A weak reference to a scene object or component. It reads empty once the scene has destroyed its
/// target, so a reference kept across frames can never dangle. Main thread only.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT: an empty handle reads naturally as nullptr
  explicit Handle(std::weak_ptr<T> target) : _target(std::move(target)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : _target(other.weak()) {}  // NOLINT: upcasts are implicit, as for pointers

  /// The target, or nullptr once it is gone. Do not keep the pointer beyond the current step.
  T* Get() const { return _target.lock().get(); }
  /// The target; asserts that it still exists (a stale handle dereferenced is a programming error).
  T* operator->() const {
    T* target = Get();
    assert(target && "stale handle dereferenced");
    return target;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return !_target.expired(); }

  /// True when both name the same target, even once it is gone.
  template <class U>
  bool operator==(const Handle<U>& other) const {
    return !_target.owner_before(other.weak()) && !other.weak().owner_before(_target);
  }
  /// True when this handle names `target` (which must be alive).
  bool Is(const T* target) const { return target != nullptr && Get() == target; }

  void Reset() { _target.reset(); }
  const std::weak_ptr<T>& weak() const { return _target; }

 private:
  std::weak_ptr<T> _target;
};

}  // namespace isle

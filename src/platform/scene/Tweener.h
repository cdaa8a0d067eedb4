#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/foundation/Color.h"
#include "platform/foundation/Easing.h"
#include "platform/foundation/Handle.h"

namespace isle {

class SceneObject;

/// Names a value animation, so that starting another with the same key stops it where it stands.
/// A key is a text or the address of an owner (for example the component that animates).
class TweenKey {
 public:
  TweenKey() = default;
  TweenKey(const char* name) : _value(std::string(name)) {}  // NOLINT: keys read best as plain texts
  TweenKey(std::string name) : _value(std::move(name)) {}    // NOLINT
  static TweenKey Of(const void* owner) {
    TweenKey key;
    key._value = owner;
    return key;
  }
  bool empty() const { return std::holds_alternative<std::monostate>(_value); }
  bool operator==(const TweenKey&) const = default;

 private:
  std::variant<std::monostate, std::string, const void*> _value;
};

/// Value animations on game time. Each runs on a scene object and ends with it. Every frame it calls its
/// progress step with the eased value; the last step delivers the end value exactly and then runs the
/// completion step. A duration of 0 or less delivers the end value on the first step.
class Tweener {
 public:
  template <class T>
  using Progress = std::function<void(const T&)>;
  using Completion = std::function<void()>;

  void Animate(SceneObject& on, float from, float to, float duration, Ease ease, Progress<float> progress,
               Completion completion = {}, TweenKey key = {});
  void Animate(SceneObject& on, glm::vec3 from, glm::vec3 to, float duration, Ease ease, Progress<glm::vec3> progress,
               Completion completion = {}, TweenKey key = {});
  void Animate(SceneObject& on, Color from, Color to, float duration, Ease ease, Progress<Color> progress,
               Completion completion = {}, TweenKey key = {});
  /// Rotations turn along the shortest arc.
  void Animate(SceneObject& on, glm::quat from, glm::quat to, float duration, Ease ease, Progress<glm::quat> progress,
               Completion completion = {}, TweenKey key = {});

  /// Stops the running animation with this key where it stands, without its completion step.
  void Stop(const TweenKey& key);
  /// Advances every animation by the frame's game time. Animations started meanwhile take their first step
  /// in the next frame.
  void Tick(float gameSeconds);
  std::size_t runningCount() const;
  bool IsRunning(const TweenKey& key) const;

 private:
  struct Tween {
    Handle<SceneObject> target;
    TweenKey key;
    float duration;
    Ease ease;
    double elapsed = 0.0;
    /// Delivers the value for an eased progress; `atEnd` delivers the exact end value.
    std::function<void(float eased, bool atEnd)> step;
    Completion completion;
    bool stopped = false;
  };
  void Start(SceneObject& on, float duration, Ease ease, std::function<void(float, bool)> step, Completion completion,
             TweenKey key);

  std::vector<Tween> _tweens;
};

}  // namespace isle

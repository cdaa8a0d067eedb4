/*
 * Runs value animations tied to scene objects. Each Animate overload packs its end values and
 * blend function into one type-free step, so Start and Tick handle a single kind of entry. Tick
 * advances the entries by game time, calls the step with the eased progress, and runs the
 * completion after the last step. Stopping only marks an entry; the sweep at the end of Tick
 * removes it, which keeps indices valid while callbacks run.
 */
#include "platform/scene/Tweener.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"

namespace isle {

namespace {
template <class T>
std::function<void(float, bool)> MakeStep(T from, T to, Tweener::Progress<T> progress,
                                          T (*lerp)(const T&, const T&, float)) {
  return [from, to, progress = std::move(progress), lerp](float eased, bool atEnd) {
    // The last step passes the exact end value, untouched by easing or rounding. An empty progress
    // is allowed and leaves just the completion.
    if (progress) progress(atEnd ? to : lerp(from, to, eased));
  };
}
float LerpFloat(const float& a, const float& b, float t) { return a + (b - a) * t; }
glm::vec3 LerpVec(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }
Color LerpColor(const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); }
glm::quat SlerpQuat(const glm::quat& a, const glm::quat& b, float t) { return glm::slerp(a, b, t); }
}  // namespace

void Tweener::Animate(SceneObject& on, float from, float to, float duration, Ease ease, Progress<float> progress,
                      Completion completion, TweenKey key) {
  Start(on, duration, ease, MakeStep<float>(from, to, std::move(progress), &LerpFloat), std::move(completion),
        std::move(key));
}
void Tweener::Animate(SceneObject& on, glm::vec3 from, glm::vec3 to, float duration, Ease ease,
                      Progress<glm::vec3> progress, Completion completion, TweenKey key) {
  Start(on, duration, ease, MakeStep<glm::vec3>(from, to, std::move(progress), &LerpVec), std::move(completion),
        std::move(key));
}
void Tweener::Animate(SceneObject& on, Color from, Color to, float duration, Ease ease, Progress<Color> progress,
                      Completion completion, TweenKey key) {
  Start(on, duration, ease, MakeStep<Color>(from, to, std::move(progress), &LerpColor), std::move(completion),
        std::move(key));
}
void Tweener::Animate(SceneObject& on, glm::quat from, glm::quat to, float duration, Ease ease,
                      Progress<glm::quat> progress, Completion completion, TweenKey key) {
  Start(on, duration, ease, MakeStep<glm::quat>(from, to, std::move(progress), &SlerpQuat), std::move(completion),
        std::move(key));
}

void Tweener::Start(SceneObject& on, float duration, Ease ease, std::function<void(float, bool)> step,
                    Completion completion, TweenKey key) {
  // Must come before the push, or the new animation would stop itself. Animations with an empty
  // key never replace one another.
  if (!key.empty()) Stop(key);
  _tweens.push_back(Tween{on.handle(), std::move(key), duration, ease, 0.0, std::move(step), std::move(completion)});
}

void Tweener::Stop(const TweenKey& key) {
  for (auto& tween : _tweens) {
    // A stopped animation keeps the value it had reached, and its completion does not run.
    if (!tween.stopped && tween.key == key) tween.stopped = true;
  }
}

void Tweener::Tick(float gameSeconds) {
  // Steps may start or stop animations; those started now wait for the next frame.
  const std::size_t count = _tweens.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (_tweens[i].stopped) continue;
    SceneObject* target = _tweens[i].target.Get();
    // An object queued for destruction can still be reached through its handle until the end of
    // the frame, hence the second test. Neither step nor completion runs for it.
    if (target == nullptr || target->isDestroying()) {
      _tweens[i].stopped = true;
      continue;
    }
    _tweens[i].elapsed += static_cast<double>(gameSeconds);
    const auto duration = static_cast<double>(_tweens[i].duration);
    // A duration of zero or less ends on the first tick and never reaches the division. With a
    // duration of 0.5, elapsed 0.2 gives t = 0.4, and elapsed 0.6 gives t = 1.
    const bool atEnd = duration <= 0.0 || _tweens[i].elapsed >= duration;
    const float t = atEnd ? 1.0f : static_cast<float>(_tweens[i].elapsed / duration);
    // A step may start new animations and grow the vector, so hold the step outside it while it runs.
    auto step = std::move(_tweens[i].step);
    step(Evaluate(_tweens[i].ease, t), atEnd);
    _tweens[i].step = std::move(step);
    // The step may have stopped this very animation through its key, in which case the completion
    // is skipped.
    if (atEnd && !_tweens[i].stopped) {
      // Marked first, so a completion that asks IsRunning or reuses the key finds this animation
      // already over.
      _tweens[i].stopped = true;
      if (auto completion = std::move(_tweens[i].completion)) completion();
    }
  }
  std::erase_if(_tweens, [](const Tween& tween) { return tween.stopped; });
}

std::size_t Tweener::runningCount() const {
  // Stopped entries stay in the vector until the next sweep, so they have to be left out of the
  // count.
  return static_cast<std::size_t>(
      std::count_if(_tweens.begin(), _tweens.end(), [](const Tween& t) { return !t.stopped; }));
}

bool Tweener::IsRunning(const TweenKey& key) const {
  return std::any_of(_tweens.begin(), _tweens.end(), [&](const Tween& t) { return !t.stopped && t.key == key; });
}

}  // namespace isle

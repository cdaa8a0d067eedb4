/*
 * Installs code-driven animation clips for widgets. A builder stores a function in the animator's
 * animateState, which gets the state's name and the time t since it was entered and writes scale,
 * alpha or position straight to the widget. There is one such slot per animator, so a second clip
 * set on the same animator replaces the first. The clips hold handles and skip widgets that are
 * gone. Those that blend from the current look record it when t is exactly 0, so they count on a
 * call at that moment for every state entered.
 */
#include "scene/WidgetClips.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/scene/SceneObject.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Presence.h"
#include "platform/ui/RectTransform.h"

namespace isle {

namespace {
constexpr float SHOW_SECONDS = 0.25f;
constexpr float HIDE_SECONDS = 0.12f;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

/// What a clip remembers from the moment its state was entered.
struct Start {
  // Held through a shared_ptr, so what one call of the clip records is still there on the next
  // call and in copies of the function.
  float value = 0.0f;
};
}  // namespace

void WidgetClips::DeclarePresence(AnimationController& animator, SceneObject& target, std::vector<std::string> shown,
                                  float settleSeconds) {
  auto* presence = target.GetComponent<Presence>();
  // An existing Presence is reused, so declaring again overwrites the earlier animator, states and
  // settle time.
  if (presence == nullptr) presence = &target.AddComponent<Presence>();
  presence->animator = animator.handle<AnimationController>();
  presence->shownStates = std::move(shown);
  presence->settleSeconds = settleSeconds;
}

float WidgetClips::PopCurve(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // Back easing: rises a little above 1 before it settles, the pop of a panel coming in.
  const float s = 1.70158f;
  const float u = t - 1.0f;
  // Gives 0 at t = 0 and exactly 1 at t = 1, with a peak of about 1.10 near t = 0.58.
  return 1.0f + u * u * ((s + 1.0f) * u + s);
}

void WidgetClips::PopInOut(AnimationController& animator, SceneObject& target, std::vector<std::string> shown) {
  // With no pulse states that branch is never taken, and the scale of 1 has no effect.
  PopWithPulse(animator, target, std::move(shown), {}, 1.0f);
}

void WidgetClips::PopWithPulse(AnimationController& animator, SceneObject& target, std::vector<std::string> shown,
                               std::vector<std::string> pulse, float pulseScale) {
  // A copy, because `shown` itself is moved into the clip below. Pulse states count as present
  // too, or the widget would be declared hidden while it beats.
  std::vector<std::string> present = shown;
  present.insert(present.end(), pulse.begin(), pulse.end());
  DeclarePresence(animator, target, std::move(present), SHOW_SECONDS);
  Handle<SceneObject> handle = target.handle();
  auto start = std::make_shared<Start>();
  animator.animateState = [handle, shown = std::move(shown), pulse = std::move(pulse), pulseScale, start](
                              const std::string& state, float t) {
    SceneObject* o = handle.Get();
    if (o == nullptr) return;
    // Starting from the current scale lets a change of state in mid-animation go on without a
    // jump: a panel caught at 0.4 while hiding grows from 0.4, not from 0.
    if (t == 0.0f) start->value = o->localScale.x;
    float s;
    if (Contains(pulse, state)) {
      // One full sine period in half a second; its absolute value makes two beats, peaking at
      // 0.125 s and 0.375 s. With pulseScale 1.2 the scale goes 1, 1.2, 1, 1.2, 1 and then rests
      // at 1.
      const float beat = std::sin(std::min(t / 0.5f, 1.0f) * 2.0f * std::numbers::pi_v<float>);
      s = 1.0f + (pulseScale - 1.0f) * std::abs(beat);
    } else if (Contains(shown, state)) {
      const float k = std::min(t / SHOW_SECONDS, 1.0f);
      s = start->value + (1.0f - start->value) * PopCurve(k);
    } else {
      // A state in neither list means hidden: the scale shrinks evenly to 0.
      const float k = std::min(t / HIDE_SECONDS, 1.0f);
      s = start->value * (1.0f - k);
    }
    o->localScale = glm::vec3(s);
  };
}

void WidgetClips::Fade(AnimationController& animator, Image& image, std::vector<std::string> shown, float shownAlpha) {
  Handle<Image> handle = image.handle<Image>();
  auto start = std::make_shared<Start>();
  animator.animateState = [handle, shown = std::move(shown), shownAlpha, start](const std::string& state, float t) {
    Image* i = handle.Get();
    if (i == nullptr) return;
    if (t == 0.0f) start->value = i->color.a;
    const bool on = Contains(shown, state);
    // Showing and hiding run at their own speeds, both linear: hiding from alpha 0.6 reaches 0.3
    // after 0.06 s.
    const float k = std::min(t / (on ? SHOW_SECONDS : HIDE_SECONDS), 1.0f);
    i->color.a = start->value + ((on ? shownAlpha : 0.0f) - start->value) * k;
  };
}

// Pops the banner in, lifts it by `rise` over `seconds` and fades its labels; "Leave" cuts that
// short from wherever it stands. `seconds` must be above 0 and the labels non-null. Label alphas
// are read here as the full values, so colours have to be set before this call.
void WidgetClips::Banner(AnimationController& animator, SceneObject& target, std::vector<Label*> labels,
                         std::string shown, float seconds, float rise) {
  Handle<SceneObject> handle = target.handle();
  std::vector<Handle<Label>> texts;
  std::vector<float> alphas;
  for (Label* label : labels) {
    texts.push_back(label->handle<Label>());
    alphas.push_back(label->color.a);
  }
  auto* rect = target.GetComponent<RectTransform>();
  const glm::vec2 home = rect != nullptr ? rect->anchoredPosition : glm::vec2(0.0f);
  auto homeY = std::make_shared<Start>();
  homeY->value = home.y;
  auto leftFrom = std::make_shared<std::vector<float>>(texts.size(), 1.0f);  // each label's alpha share
  auto leftAtY = std::make_shared<Start>();
  animator.animateState = [handle, texts, alphas, shown, seconds, rise, homeY, leftFrom, leftAtY](
                              const std::string& state, float t) {
    SceneObject* o = handle.Get();
    if (o == nullptr) return;
    auto* rt = o->GetComponent<RectTransform>();
    if (state == "Leave") {
      if (t == 0.0f) {
        if (rt != nullptr) leftAtY->value = rt->anchoredPosition.y;
        for (std::size_t i = 0; i < texts.size(); ++i) {
          const Label* l = texts[i].Get();
          (*leftFrom)[i] = l != nullptr && alphas[i] > 0.0f ? l->color.a / alphas[i] : 0.0f;
        }
        // A banner that never showed has nothing to take away.
        if (o->localScale.x <= 0.0f) std::fill(leftFrom->begin(), leftFrom->end(), 0.0f);
      }
      const float k = std::clamp(t / LEAVE_SECONDS, 0.0f, 1.0f);
      // k * (2 - k) eases out: half the time already covers three quarters of the rise.
      if (rt != nullptr) rt->anchoredPosition.y = leftAtY->value + LEAVE_RISE * k * (2.0f - k);
      for (std::size_t i = 0; i < texts.size(); ++i) {
        // Authored alpha times the share left at the start of leaving times the remaining time:
        // 0.8 caught at 0.4 has share 0.5 and shows 0.2 halfway through.
        if (Label* l = texts[i].Get()) l->color.a = alphas[i] * (*leftFrom)[i] * (1.0f - k);
      }
      if (k >= 1.0f) o->localScale = glm::vec3(0.0f);
      return;
    }
    if (state != shown) {
      o->localScale = glm::vec3(0.0f);
      return;
    }
    // Read again on each entry, so a position given to the banner before it plays is the one it
    // rises from.
    if (t == 0.0f && rt != nullptr) homeY->value = rt->anchoredPosition.y;
    const float k = std::clamp(t / seconds, 0.0f, 1.0f);
    o->localScale = glm::vec3(PopCurve(std::min(t / SHOW_SECONDS, 1.0f)));
    if (rt != nullptr) rt->anchoredPosition.y = homeY->value + rise * k;
    // Full for the first two thirds, then fading out.
    const float fade = k < 0.66f ? 1.0f : 1.0f - (k - 0.66f) / 0.34f;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (Label* l = texts[i].Get()) l->color.a = alphas[i] * fade;
    }
  };
}

void WidgetClips::ProgressBar(AnimationController& animator, std::vector<SceneObject*> segmentFills) {
  std::vector<Handle<SceneObject>> fills;
  for (SceneObject* fill : segmentFills) fills.push_back(fill->handle());
  animator.animateState = [fills](const std::string& state, float t) {
    // "Part<n>" or "Part<n>-loop".
    if (state.rfind("Part", 0) != 0) return;
    const bool loop = state.size() > 5 && state.ends_with("-loop");
    // Parsing starts after "Part" and stops at the first non-digit, so "Part3-loop" gives 3.
    const int n = std::atoi(state.c_str() + 4);
    for (std::size_t i = 0; i < fills.size(); ++i) {
      SceneObject* fill = fills[i].Get();
      if (fill == nullptr) continue;
      const int segment = static_cast<int>(i) + 1;
      // "Part3" fills segments 1 and 2, grows segment 3 over half a second and empties the rest;
      // "Part3-loop" holds 1 to 3 full. Other states leave the bar as it was.
      float f = segment < n || (segment == n && loop) ? 1.0f : 0.0f;
      if (segment == n && !loop) f = std::min(t / 0.5f, 1.0f);
      fill->localScale = glm::vec3(f, 1.0f, 1.0f);
    }
  };
}

}  // namespace isle

#include "platform/ui/AnimationController.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "platform/Runtime.h"

namespace isle {

void AnimationController::AddState(std::string name) {
  if (HasState(name)) return;
  if (states_.empty()) current_ = name;
  states_.push_back(std::move(name));
}

void AnimationController::AddBool(std::string name, bool value) { bools_[std::move(name)] = value; }

void AnimationController::AddTrigger(std::string name) { triggers_[std::move(name)] = false; }

bool AnimationController::HasState(std::string_view name) const {
  return std::find(states_.begin(), states_.end(), name) != states_.end();
}

bool AnimationController::AddTransition(Transition transition) {
  if (!transition.from.empty() && !HasState(transition.from)) {
    Fault("no state", transition.from);
    return false;
  }
  if (!HasState(transition.to)) {
    Fault("no state", transition.to);
    return false;
  }
  if (!transition.flag.empty() && !bools_.contains(transition.flag)) {
    Fault("no flag", transition.flag);
    return false;
  }
  if (!transition.trigger.empty() && !triggers_.contains(transition.trigger)) {
    Fault("no trigger", transition.trigger);
    return false;
  }
  if (transition.flag.empty() && transition.trigger.empty() && transition.afterSeconds <= 0.0f) {
    // It would fire at every look, forever.
    Fault("a transition without a condition to", transition.to);
    return false;
  }
  transitions_.push_back(std::move(transition));
  return true;
}

void AnimationController::Record(Verb verb) {
  if (history_.size() >= HISTORY_LIMIT) history_.erase(history_.begin());
  history_.push_back(std::move(verb));
}

void AnimationController::Fault(std::string_view what, std::string_view name) const {
  Warn(fmt::format("AnimationController on \"{}\": {} \"{}\"", sceneObject().name(), what, name));
}

void AnimationController::PlayState(std::string_view name) {
  Record({"play", std::string(name), std::nullopt});
  if (!HasState(name)) {
    Fault("no state", name);
    return;
  }
  if (!isActiveAndEnabled()) {
    pendingState_ = std::string(name);
    return;
  }
  pendingState_.reset();
  if (current_ != name) Enter(std::string(name));
  EvaluateTransitions();
}

void AnimationController::SetBool(std::string_view name, bool value) {
  Record({"bool", std::string(name), value});
  const auto found = bools_.find(name);
  if (found == bools_.end()) {
    Fault("no flag", name);
    return;
  }
  found->second = value;
  if (isActiveAndEnabled()) EvaluateTransitions();
}

bool AnimationController::GetBool(std::string_view name) const {
  const auto found = bools_.find(name);
  if (found == bools_.end()) {
    Fault("no flag", name);
    return false;
  }
  return found->second;
}

void AnimationController::SetTrigger(std::string_view name) {
  Record({"trigger", std::string(name), std::nullopt});
  const auto found = triggers_.find(name);
  if (found == triggers_.end()) {
    Fault("no trigger", name);
    return;
  }
  found->second = true;
  if (isActiveAndEnabled()) EvaluateTransitions();
}

void AnimationController::ResetTrigger(std::string_view name) {
  Record({"resetTrigger", std::string(name), std::nullopt});
  const auto found = triggers_.find(name);
  if (found == triggers_.end()) {
    Fault("no trigger", name);
    return;
  }
  found->second = false;
}

bool AnimationController::IsTriggerSet(std::string_view name) const {
  const auto found = triggers_.find(name);
  return found != triggers_.end() && found->second;
}

void AnimationController::Enter(const std::string& state) {
  current_ = state;
  timeInState_ = 0.0f;
  if (animateState) animateState(current_, timeInState_);
}

bool AnimationController::EvaluateTransitions() {
  for (const Transition& t : transitions_) {
    if (!t.from.empty() && t.from != current_) continue;
    // A flag holds for many frames; re-entering the state on each look would restart it forever.
    if (t.to == current_ && t.trigger.empty() && t.afterSeconds <= 0.0f) continue;
    if (!t.flag.empty() && bools_.at(t.flag) != t.flagValue) continue;
    if (!t.trigger.empty() && !triggers_.at(t.trigger)) continue;
    if (t.afterSeconds > 0.0f && timeInState_ < t.afterSeconds) continue;
    if (!t.trigger.empty()) triggers_.at(t.trigger) = false;
    // Copied first: entering may run the clips' hook, which may author more transitions.
    const std::string to = t.to;
    Enter(to);
    return true;
  }
  return false;
}

void AnimationController::OnEnable() {
  if (pendingState_) {
    const std::string state = std::move(*pendingState_);
    pendingState_.reset();
    if (state != current_) Enter(state);
  }
  if (!EvaluateTransitions() && animateState && !current_.empty()) animateState(current_, timeInState_);
}

void AnimationController::OnUpdate() {
  timeInState_ += runtime().clock().deltaTime();
  if (!EvaluateTransitions() && animateState && !current_.empty()) animateState(current_, timeInState_);
}

}  // namespace isle

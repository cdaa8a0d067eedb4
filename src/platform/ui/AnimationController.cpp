/*
 * Runs a state machine in which verbs store a flag, a trigger or a wanted state, and one pass over
 * the transitions may then move it on. OnEnable and OnUpdate run the same pass, so verbs received
 * while the controller is not live take effect once it is enabled again. Moves go through Enter,
 * which restarts the clock that timed transitions and the pose hook read. States, flags and
 * triggers must be added before the transitions that name them, because AddTransition checks the
 * names once and the pass relies on that.
 */
#include "platform/ui/AnimationController.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "platform/scene/Runtime.h"

namespace isle {

void AnimationController::AddState(std::string name) {
  if (HasState(name)) return;
  // Copied before the move below empties the name. The hook is not called here, so the start state
  // is first posed by OnEnable or OnUpdate.
  if (_states.empty()) _current = name;
  _states.push_back(std::move(name));
}

// Adding a known flag again overwrites its value and looks at no transitions.
void AnimationController::AddBool(std::string name, bool value) { _bools[std::move(name)] = value; }

void AnimationController::AddTrigger(std::string name) { _triggers[std::move(name)] = false; }

bool AnimationController::HasState(std::string_view name) const {
  return std::find(_states.begin(), _states.end(), name) != _states.end();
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
  if (!transition.flag.empty() && !_bools.contains(transition.flag)) {
    Fault("no flag", transition.flag);
    return false;
  }
  if (!transition.trigger.empty() && !_triggers.contains(transition.trigger)) {
    Fault("no trigger", transition.trigger);
    return false;
  }
  if (transition.flag.empty() && transition.trigger.empty() && transition.afterSeconds <= 0.0f) {
    // It would fire at every look, forever.
    Fault("a transition without a condition to", transition.to);
    return false;
  }
  _transitions.push_back(std::move(transition));
  return true;
}

void AnimationController::Record(Verb verb) {
  if (_history.size() >= HISTORY_LIMIT) _history.erase(_history.begin());
  _history.push_back(std::move(verb));
}

void AnimationController::Fault(std::string_view what, std::string_view name) const {
  Warn(fmt::format("AnimationController on \"{}\": {} \"{}\"", sceneObject().name(), what, name));
}

void AnimationController::PlayState(std::string_view name) {
  // Recorded before the checks, so the history also holds verbs that are refused or deferred.
  Record({"play", std::string(name), std::nullopt});
  if (!HasState(name)) {
    Fault("no state", name);
    return;
  }
  if (!isActiveAndEnabled()) {
    // A later request replaces this one; nothing is queued.
    _pendingState = std::string(name);
    return;
  }
  _pendingState.reset();
  if (_current != name) Enter(std::string(name));
  // A transition whose conditions already hold is taken in this same call, so the controller may
  // end in a state other than the one asked for.
  EvaluateTransitions();
}

void AnimationController::SetBool(std::string_view name, bool value) {
  Record({"bool", std::string(name), value});
  const auto found = _bools.find(name);
  if (found == _bools.end()) {
    Fault("no flag", name);
    return;
  }
  found->second = value;
  if (isActiveAndEnabled()) EvaluateTransitions();
}

bool AnimationController::GetBool(std::string_view name) const {
  const auto found = _bools.find(name);
  if (found == _bools.end()) {
    Fault("no flag", name);
    return false;
  }
  return found->second;
}

void AnimationController::SetTrigger(std::string_view name) {
  Record({"trigger", std::string(name), std::nullopt});
  const auto found = _triggers.find(name);
  if (found == _triggers.end()) {
    Fault("no trigger", name);
    return;
  }
  found->second = true;
  if (isActiveAndEnabled()) EvaluateTransitions();
}

void AnimationController::ResetTrigger(std::string_view name) {
  Record({"resetTrigger", std::string(name), std::nullopt});
  const auto found = _triggers.find(name);
  if (found == _triggers.end()) {
    Fault("no trigger", name);
    return;
  }
  found->second = false;
}

bool AnimationController::IsTriggerSet(std::string_view name) const {
  const auto found = _triggers.find(name);
  return found != _triggers.end() && found->second;
}

void AnimationController::Enter(const std::string& state) {
  _current = state;
  _timeInState = 0.0f;
  if (animateState) animateState(_current, _timeInState);
}

bool AnimationController::EvaluateTransitions() {
  // Authoring order is priority: when several transitions qualify, the earliest added wins.
  for (const Transition& t : _transitions) {
    if (!t.from.empty() && t.from != _current) continue;
    // A flag holds for many frames; re-entering the state on each look would restart it forever.
    if (t.to == _current && t.trigger.empty() && t.afterSeconds <= 0.0f) continue;
    // The lookups with at() cannot throw: AddTransition checked the names and no entry is ever
    // erased.
    if (!t.flag.empty() && _bools.at(t.flag) != t.flagValue) continue;
    if (!t.trigger.empty() && !_triggers.at(t.trigger)) continue;
    if (t.afterSeconds > 0.0f && _timeInState < t.afterSeconds) continue;
    // Cleared before Enter, so a verb sent from the hook cannot fire on it a second time. Triggers
    // of transitions not taken stay set.
    if (!t.trigger.empty()) _triggers.at(t.trigger) = false;
    // Copied first: entering may run the clips' hook, which may author more transitions.
    const std::string to = t.to;
    Enter(to);
    // Must leave the loop here, since the hook may have grown _transitions and invalidated the
    // iteration.
    return true;
  }
  return false;
}

void AnimationController::OnEnable() {
  if (_pendingState) {
    const std::string state = std::move(*_pendingState);
    // Moving the string out leaves the optional engaged, so it needs the reset to avoid replaying
    // the request at the next enable.
    _pendingState.reset();
    if (state != _current) Enter(state);
  }
  if (!EvaluateTransitions() && animateState && !_current.empty()) animateState(_current, _timeInState);
}

void AnimationController::OnUpdate() {
  _timeInState += runtime().clock().deltaTime();
  // Enter has already posed a newly entered state, so the hook runs here only when no transition
  // was taken. With afterSeconds 0.5 and frames of 0.25, the second frame enters the new state and
  // poses it at time 0.
  if (!EvaluateTransitions() && animateState && !_current.empty()) animateState(_current, _timeInState);
}

}  // namespace isle

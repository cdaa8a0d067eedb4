#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace isle {

/// A widget's state machine: named states, boolean flags and triggers, all authored as data, driven by the
/// three UI verbs (play a state, set a flag, fire a trigger). Authored transitions move it between states;
/// they are looked at each frame and whenever a verb arrives, and at most one is taken each time.
///
/// While the controller is disabled (Component::SetEnabled) or its object inactive, it keeps the verbs it
/// receives (flags, triggers, the last state asked for) but changes state only once it is live again.
/// Unknown names are content faults: they are logged, kept in the history and otherwise ignored.
///
/// The clips that move scale, position and colour plug into `animateState`.
class AnimationController : public Component {
 public:
  /// One verb as received, for tests and logs: {"play", state}, {"bool", flag, value}, {"trigger", name},
  /// {"resetTrigger", name}.
  struct Verb {
    std::string verb{};
    std::string name{};
    std::optional<bool> value{};  ///< the value set, for "bool" only
    bool operator==(const Verb&) const = default;
  };

  /// A move from one state to another. Every condition given must hold; at least one must be given.
  struct Transition {
    std::string from{};  ///< the state it leaves; empty: any state
    std::string to{};    ///< the state it enters
    std::string flag{};  ///< condition: this flag equals `flagValue`; empty: none
    bool flagValue = true;
    std::string trigger{};      ///< condition: this trigger is set; taking the transition clears it
    float afterSeconds = 0.0f;  ///< condition: at least this long in the current state, game time; 0: none
  };

  /// Called with the current state and the seconds of game time spent in it: once when a state is entered
  /// (time 0), then every frame while the controller is live.
  using StateStep = std::function<void(const std::string& state, float timeInState)>;

  /// The history keeps this many verbs, the latest ones.
  static constexpr std::size_t HISTORY_LIMIT = 1000;

  // Authoring, when the scene is built.
  /// The first state added is the one the controller starts in.
  void AddState(std::string name);
  void AddBool(std::string name, bool value = false);
  void AddTrigger(std::string name);
  /// Returns false, with a log line, for a transition naming unknown states or parameters or without a
  /// condition; such a transition is not added.
  bool AddTransition(Transition transition);
  bool HasState(std::string_view name) const;

  // The verbs.
  /// Jumps to the state at once. The current state asked for again carries on where it is.
  void PlayState(std::string_view name);
  void SetBool(std::string_view name, bool value);
  /// False for a flag that does not exist.
  bool GetBool(std::string_view name) const;
  /// Sets the trigger; it stays set until a transition consumes it or ResetTrigger clears it.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  /// Empty before the first state is added.
  const std::string& currentState() const { return _current; }
  /// Seconds of game time since the current state was entered.
  float timeInState() const { return _timeInState; }
  /// Oldest first, at most HISTORY_LIMIT.
  const std::vector<Verb>& history() const { return _history; }
  void ClearHistory() { _history.clear(); }

  /// Poses the widget for its state; empty until the clips are authored.
  StateStep animateState;

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void Record(Verb verb);
  void Fault(std::string_view what, std::string_view name) const;
  void Enter(const std::string& state);
  /// Takes the first transition whose conditions hold; true when one was taken.
  bool EvaluateTransitions();

  std::vector<std::string> _states;
  std::map<std::string, bool, std::less<>> _bools;
  std::map<std::string, bool, std::less<>> _triggers;
  std::vector<Transition> _transitions;
  std::string _current;
  float _timeInState = 0.0f;
  std::optional<std::string> _pendingState;  ///< asked for while not live
  std::vector<Verb> _history;
};

}  // namespace isle

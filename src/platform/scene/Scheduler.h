#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace isle {

class Clock;
class Component;

enum class TimeBase { GAME, REAL };

/// Delayed calls, each owned by a component. A call runs once, in a later frame than the one that scheduled
/// it, when its elapsed time in its base reaches its delay. Only frames that begin after the call was made
/// count towards its delay: a call made during a frame (from a per-frame step, a physics event or input)
/// is not credited with that frame's time. It is dropped without running once its owner's
/// object is destroyed (or queued for destruction) or deactivated. Calls due in the same frame run in the
/// order they were scheduled.
class Scheduler {
 public:
  /// `clock` tells which frame a call is made in; it must outlive the scheduler.
  explicit Scheduler(const Clock& clock) : _clock(&clock) {}

  void Schedule(Component& owner, std::function<void()> callback, float seconds, TimeBase base);
  /// Drops every pending call of `owner`.
  void DropOwner(const Component& owner);
  /// Advances every pending call by the frame's time and runs those that are due. Calls scheduled while this
  /// runs start counting in the next frame.
  void Tick();
  std::size_t pendingCount() const { return _calls.size(); }

 private:
  struct Call {
    std::weak_ptr<Component> owner;
    const Component* ownerKey;
    std::function<void()> callback;
    float delay;
    TimeBase base;
    std::int64_t madeInFrame;
    double elapsed = 0.0;
    bool dropped = false;
  };
  const Clock* _clock;
  std::vector<Call> _calls;
};

}  // namespace isle

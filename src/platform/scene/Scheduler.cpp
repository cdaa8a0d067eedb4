#include "platform/scene/Scheduler.h"

#include <algorithm>

#include "platform/os/Clock.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace isle {

namespace {
// Frame times are sums of floats; without a little slack a 1 s delay at 60 frames per second could wait
// one frame longer than it should.
constexpr double DUE_SLACK = 1e-6;

bool OwnerLive(const Component* owner) {
  return owner != nullptr && !owner->sceneObject().isDestroying() && owner->sceneObject().activeInHierarchy();
}
}  // namespace

void Scheduler::Schedule(Component& owner, std::function<void()> callback, float seconds, TimeBase base) {
  _calls.push_back(Call{owner.weak_from_this(), &owner, std::move(callback), seconds, base, _clock->frameCount()});
}

void Scheduler::DropOwner(const Component& owner) {
  for (auto& call : _calls) {
    if (call.ownerKey == &owner) call.dropped = true;
  }
}

void Scheduler::Tick() {
  const Clock& clock = *_clock;
  const std::size_t count = _calls.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (_calls[i].dropped) continue;
    auto owner = _calls[i].owner.lock();
    if (!OwnerLive(owner.get())) {
      _calls[i].dropped = true;
      continue;
    }
    // Made during this very frame: its time starts with the next one.
    if (_calls[i].madeInFrame == clock.frameCount()) continue;
    _calls[i].elapsed +=
        static_cast<double>(_calls[i].base == TimeBase::GAME ? clock.deltaTime() : clock.unscaledDeltaTime());
    if (_calls[i].elapsed + DUE_SLACK < static_cast<double>(_calls[i].delay)) continue;
    _calls[i].dropped = true;
    // The callback may schedule more calls and grow the vector, so take it out before running it.
    auto callback = std::move(_calls[i].callback);
    if (callback) callback();
  }
  std::erase_if(_calls, [](const Call& call) { return call.dropped; });
}

}  // namespace isle

#include "platform/Scheduler.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Component.h"
#include "platform/SceneObject.h"

namespace isle {

namespace {
// Frame times are sums of floats; without a little slack a 1 s delay at 60 frames per second could wait
// one frame longer than it should.
constexpr double kDueSlack = 1e-6;

bool OwnerLive(const Component* owner) {
  return owner != nullptr && !owner->sceneObject().isDestroying() && owner->sceneObject().activeInHierarchy();
}
}  // namespace

void Scheduler::Schedule(Component& owner, std::function<void()> callback, float seconds, TimeBase base) {
  calls_.push_back(Call{owner.weak_from_this(), &owner, std::move(callback), seconds, base, clock_->frameCount()});
}

void Scheduler::DropOwner(const Component& owner) {
  for (auto& call : calls_) {
    if (call.ownerKey == &owner) call.dropped = true;
  }
}

void Scheduler::Tick(const Clock& clock) {
  const std::size_t count = calls_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (calls_[i].dropped) continue;
    auto owner = calls_[i].owner.lock();
    if (!OwnerLive(owner.get())) {
      calls_[i].dropped = true;
      continue;
    }
    // Made during this very frame: its time starts with the next one.
    if (calls_[i].madeInFrame == clock.frameCount()) continue;
    calls_[i].elapsed +=
        static_cast<double>(calls_[i].base == TimeBase::GAME ? clock.deltaTime() : clock.unscaledDeltaTime());
    if (calls_[i].elapsed + kDueSlack < static_cast<double>(calls_[i].delay)) continue;
    calls_[i].dropped = true;
    // The callback may schedule more calls and grow the vector, so take it out before running it.
    auto callback = std::move(calls_[i].callback);
    if (callback) callback();
  }
  std::erase_if(calls_, [](const Call& call) { return call.dropped; });
}

}  // namespace isle

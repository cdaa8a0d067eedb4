/*
 * Judges whether widgets are leaving or settled by reading their controller's state afresh on each
 * call. The static walks climb from the object to the root and stop at the first widget that
 * decides.
 */
#include "platform/ui/Presence.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/ui/AnimationController.h"

namespace isle {

// With a controller but no shown states, this is always true.
bool Presence::leaving() const {
  const AnimationController* driver = animator.Get();
  if (driver == nullptr) return false;
  return std::find(shownStates.begin(), shownStates.end(), driver->currentState()) == shownStates.end();
}

bool Presence::settled() const {
  const AnimationController* driver = animator.Get();
  if (driver == nullptr) return true;
  // The clock restarts on each state entered, so moving between two shown states unsettles the
  // widget again.
  return !leaving() && driver->timeInState() >= settleSeconds;
}

bool Presence::AnyLeavingAtOrAbove(const SceneObject& object) {
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (const auto* presence = o->GetComponent<Presence>(); presence != nullptr && presence->leaving()) return true;
  }
  return false;
}

bool Presence::AllSettledAtOrAbove(const SceneObject& object) {
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (const auto* presence = o->GetComponent<Presence>(); presence != nullptr && !presence->settled()) return false;
  }
  return true;
}

}  // namespace isle

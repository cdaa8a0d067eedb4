#include "core/DropGuide.h"

#include <algorithm>
#include <limits>

#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "platform/render/Bounds.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Utilities.h"

namespace isle {

DropGuide::Landing DropGuide::FindLanding() const {
  Landing landing{.height = waterLevel};
  GameRenderer* renderer = gameRenderer.Get();
  ObjectController* offered = renderer != nullptr ? renderer->currentObject.Get() : nullptr;
  if (offered == nullptr) return landing;
  const Bounds held = Utilities::GetWorldBounds(offered->sceneObject());
  if (held.empty()) return landing;
  const float centre = offered->sceneObject().position().x;
  landing.x = centre;
  // A graze of a few hundredths does not hold an object up; the guide should not promise that it does.
  constexpr float GRAZE = 0.05f;
  const float left = held.min.x + GRAZE, right = held.max.x - GRAZE;
  // The line comes down over the part of the thing under the object that is nearest the object's middle.
  auto over = [&](float lo, float hi) { return std::clamp(centre, std::max(left, lo), std::min(right, hi)); };
  if (const SceneObject* island = base.Get()) {
    const float middle = island->position().x;
    if (right > middle - islandRadius && left < middle + islandRadius) {
      landing = {.height = island->position().y + islandTop,
                 .x = over(middle - islandRadius, middle + islandRadius),
                 .onStack = true};
    }
  }
  for (const auto& handle : renderer->spawnedObjects) {
    ObjectController* placed = handle.Get();
    if (placed == nullptr) continue;
    const Bounds b = Utilities::GetWorldBounds(placed->sceneObject());
    if (b.empty() || b.max.x <= left || b.min.x >= right || b.max.y > held.min.y) continue;
    if (b.max.y > landing.height) landing = {.height = b.max.y, .x = over(b.min.x, b.max.x), .onStack = true};
  }
  return landing;
}

void DropGuide::OnUpdate() {
  SceneObject* guide = line.Get();
  if (guide == nullptr) return;
  GameRenderer* renderer = gameRenderer.Get();
  ObjectController* offered = renderer != nullptr ? renderer->currentObject.Get() : nullptr;
  // Only while the object can be dropped: not while it grows in, not once it falls.
  if (offered == nullptr || !renderer->canDropObject) {
    guide->localScale = glm::vec3(0.0f);
    return;
  }
  const Landing landing = FindLanding();
  const Bounds held = Utilities::GetWorldBounds(offered->sceneObject());
  const float length = std::max(held.min.y - landing.height, 0.0f);
  guide->SetPosition({landing.x, landing.height + 0.5f * length, offered->sceneObject().position().z});
  guide->localScale = length > 0.01f ? glm::vec3(1.0f, length, 1.0f) : glm::vec3(0.0f);
}

}  // namespace isle

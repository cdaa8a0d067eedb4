#include "core/DropGuide.h"

#include <algorithm>
#include <limits>

#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "platform/Utilities.h"
#include "platform/render/Bounds.h"
#include "platform/render/MeshRenderer.h"

namespace isle {

namespace {
/// The box around every shown mesh part of `object`, in world space.
Bounds WorldBoundsOf(SceneObject& object) {
  Bounds bounds;
  Utilities::ForEachActiveMeshPart(object, [&bounds](MeshRenderer& mesh) { bounds.Encapsulate(mesh.WorldBounds()); });
  return bounds;
}
}  // namespace

float DropGuide::LandingHeight(bool& onStack) const {
  onStack = false;
  GameRenderer* renderer = gameRenderer.Get();
  ObjectController* offered = renderer != nullptr ? renderer->currentObject.Get() : nullptr;
  if (offered == nullptr) return waterLevel;
  const Bounds held = WorldBoundsOf(offered->sceneObject());
  if (held.empty()) return waterLevel;
  // A graze of a few hundredths does not hold an object up; the guide should not promise that it does.
  constexpr float kGraze = 0.05f;
  const float left = held.min.x + kGraze, right = held.max.x - kGraze;
  float landing = waterLevel;
  if (const SceneObject* island = base.Get()) {
    const float centre = island->position().x;
    if (right > centre - islandRadius && left < centre + islandRadius) {
      landing = island->position().y + islandTop;
      onStack = true;
    }
  }
  for (const auto& handle : renderer->spawnedObjects) {
    ObjectController* placed = handle.Get();
    if (placed == nullptr) continue;
    const Bounds b = WorldBoundsOf(placed->sceneObject());
    if (b.empty() || b.max.x <= left || b.min.x >= right || b.max.y > held.min.y) continue;
    if (b.max.y > landing) {
      landing = b.max.y;
      onStack = true;
    }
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
  bool onStack = false;
  const float landing = LandingHeight(onStack);
  const Bounds held = WorldBoundsOf(offered->sceneObject());
  const float top = held.min.y;
  const float length = std::max(top - landing, 0.0f);
  const glm::vec3 centre = offered->sceneObject().position();
  guide->SetPosition({centre.x, landing + 0.5f * length, centre.z});
  guide->localScale = length > 0.01f ? glm::vec3(1.0f, length, 1.0f) : glm::vec3(0.0f);
}

}  // namespace isle

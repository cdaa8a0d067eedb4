/*
 * Measures objects by walking their hierarchy and merging the world bounds of the mesh parts
 * found. The measuring functions share one walk, so they agree on which parts count; the tag
 * search walks by itself and ignores active flags.
 */
#include "platform/render/Utilities.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace isle {

namespace {
void Visit(SceneObject& object, bool isRoot, const std::function<void(MeshRenderer&)>& visit) {
  // An inactive child cuts off its whole subtree, whatever the flags below it say.
  if (!isRoot && !object.activeSelf()) return;
  for (const auto& component : object.components()) {
    if (auto* mesh = dynamic_cast<MeshRenderer*>(component.get()); mesh != nullptr && mesh->enabled()) {
      visit(*mesh);
    }
  }
  // The loops run over the object's own lists, so `visit` must not add or remove components or
  // children.
  for (SceneObject* child : object.children()) Visit(*child, false, visit);
}
}  // namespace

void Utilities::ForEachActiveMeshPart(SceneObject& go, const std::function<void(MeshRenderer&)>& visit) {
  Visit(go, true, visit);
}

float Utilities::GetObjectHeight(SceneObject& go) {
  float top = 0.0f;
  float bottom = 0.0f;
  ForEachActiveMeshPart(go, [&](MeshRenderer& mesh) {
    const Bounds bounds = mesh.WorldBounds();
    top = std::max(top, bounds.max.y);
    bottom = std::min(bottom, bounds.min.y);
  });
  return top - bottom;
}

Bounds Utilities::GetWorldBounds(SceneObject& go) {
  Bounds bounds;
  ForEachActiveMeshPart(go, [&bounds](MeshRenderer& mesh) { bounds.Encapsulate(mesh.WorldBounds()); });
  return bounds;
}

float Utilities::GetObjectMaxSize(SceneObject& go) {
  // Starting both corners at the origin makes a lone part from x = 5 to 6 count as 6 wide, not 1.
  glm::vec3 high(0.0f);
  glm::vec3 low(0.0f);
  ForEachActiveMeshPart(go, [&](MeshRenderer& mesh) {
    const Bounds bounds = mesh.WorldBounds();
    high = glm::max(high, bounds.max);
    low = glm::min(low, bounds.min);
  });
  const glm::vec3 size = high - low;
  return std::max({size.x, size.y, size.z});
}

SceneObject* Utilities::FindFirstChildByTag(SceneObject& parent, std::string_view tag) {
  if (parent.tag() == tag) return &parent;
  for (SceneObject* child : parent.children()) {
    if (SceneObject* found = FindFirstChildByTag(*child, tag)) return found;
  }
  return nullptr;
}

float Utilities::GetTiltDegrees(const glm::quat& rotation) {
  const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
  // The rotated up axis has unit length, so its y is the cosine of the tilt. Rounding can push it
  // just past 1, where acos would give NaN, hence the clamp.
  return glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
}

}  // namespace isle

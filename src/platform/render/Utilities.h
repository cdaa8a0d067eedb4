#pragma once

#include <functional>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "platform/render/Bounds.h"

namespace isle {

class MeshRenderer;
class SceneObject;

/// Measurements of objects from the world bounds of their mesh parts, and a tag search.
class Utilities {
 public:
  Utilities() = delete;

  /// Top minus bottom of the active mesh parts' world bounds, where both always include the level y = 0:
  /// parts between y = 1 and 3 measure 3; no parts measure 0.
  static float GetObjectHeight(SceneObject& go);
  /// The box around every active mesh part of `go` in world space (see ForEachActiveMeshPart); empty when
  /// there is none.
  static Bounds GetWorldBounds(SceneObject& go);
  /// The largest extent of the active mesh parts' bounds on any axis, each axis including 0.
  static float GetObjectMaxSize(SceneObject& go);
  /// How far a rotation leans an object's up axis from upright, in degrees (0 to 180).
  static float GetTiltDegrees(const glm::quat& rotation);
  /// Depth-first, parent before children: the first object of the hierarchy with the tag, or nullptr.
  static SceneObject* FindFirstChildByTag(SceneObject& parent, std::string_view tag);
  /// Every enabled mesh part in the hierarchy of `go` whose objects are active from the part up to `go`.
  /// `go`'s own active flag and those above it are not asked, so a template kept inactive out of play still
  /// measures like its copies.
  static void ForEachActiveMeshPart(SceneObject& go, const std::function<void(MeshRenderer&)>& visit);
};

}  // namespace isle

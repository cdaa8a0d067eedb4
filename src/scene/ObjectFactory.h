#pragma once

#include <vector>

#include "platform/physics/BodyDef.h"
#include "scene/ObjectDef.h"

namespace isle {

class ObjectController;
class Scene;
class SceneObject;

/// Turns definitions into scene objects: one child per part with its mesh, the parts that collide as the
/// body's compound collider, and for stackable objects the ObjectController, trails and blob shadow.
class ObjectFactory {
 public:
  ObjectFactory() = delete;

  /// A live stackable object at the scene's root.
  static SceneObject& BuildObject(Scene& scene, const ObjectDef& def);
  /// A template of `def` under `parent` (keep the parent inactive, out of play); its copies are rebuilt from
  /// the definition, so they are independent of the template and of each other.
  static ObjectController& BuildTemplate(Scene& scene, const ObjectDef& def, SceneObject& parent);
  /// Mesh children for `parts` under `owner`; returns the created part objects.
  static std::vector<SceneObject*> AddParts(Scene& scene, SceneObject& owner, const std::vector<PartDef>& parts);
  /// Adds the colliding parts of `parts` to `def`, placed by `frameOffset` in the body's frame.
  static void AddColliders(const std::vector<PartDef>& parts, const glm::vec3& frameOffset, BodyDef& def);
};

}  // namespace isle

#include "scene/ObjectFactory.h"

#include <cmath>

#include "core/ObjectController.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/ui/AnimationController.h"

namespace isle {

namespace {
ColliderPart ColliderOf(const PartDef& part, const glm::vec3& frameOffset) {
  ColliderPart collider;
  collider.offset = part.offset + frameOffset;
  collider.rotation = part.Rotation();
  switch (part.primitive) {
    case Primitive::SPHERE:
      collider.shape = ColliderShape::SPHERE;
      collider.radius = part.size.x * 0.5f;
      break;
    case Primitive::CYLINDER:
      // Bodies only move in the plane z = 0 and turn about z, so a cylinder standing in that plane shows
      // and behaves as its rectangle there, and a box says so to the solver: box on box rests on a whole
      // face, where a cylinder's flat end meets a flat top one point at a time and rocks or tips over.
      // A cylinder across the plane (a wheel) is round in it and stays round.
      if (std::abs((collider.rotation * glm::vec3(0.0f, 1.0f, 0.0f)).z) < 1e-3f) {
        collider.shape = ColliderShape::BOX;
        collider.halfExtents = part.size * 0.5f;
        break;
      }
      collider.shape = ColliderShape::CYLINDER;
      collider.radius = part.size.x * 0.5f;
      collider.height = part.size.y;
      break;
    case Primitive::CAPSULE:
      collider.shape = ColliderShape::CAPSULE;
      collider.radius = part.size.x * 0.5f;
      collider.height = part.size.y;
      break;
    case Primitive::CONE:
      collider.shape = ColliderShape::CONE;
      collider.radius = part.size.x * 0.5f;
      collider.height = part.size.y;
      break;
    default:
      collider.shape = ColliderShape::BOX;
      collider.halfExtents = part.size * 0.5f;
      break;
  }
  return collider;
}

/// The gift's "Open" clip: the lid rises and tips back over half a second, then stays open.
void AnimateLid(SceneObject& lid, const glm::vec3& closedPosition, const std::string& state, float t) {
  if (state != "Open") {
    lid.localPosition = closedPosition;
    lid.localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  const float k = std::min(t / 0.5f, 1.0f);
  const float eased = 1.0f - (1.0f - k) * (1.0f - k);
  lid.localPosition = closedPosition + glm::vec3(0.0f, 0.9f * eased, 0.35f * eased);
  lid.localRotation = glm::angleAxis(glm::radians(-55.0f * eased), glm::vec3(1.0f, 0.0f, 0.0f));
}
}  // namespace

std::vector<SceneObject*> ObjectFactory::AddParts(Scene& scene, SceneObject& owner, const std::vector<PartDef>& parts) {
  std::vector<SceneObject*> made;
  made.reserve(parts.size());
  for (const PartDef& part : parts) {
    SceneObject& child = scene.CreateObject(part.name, &owner);
    child.localPosition = part.offset;
    child.localRotation = part.Rotation();
    child.localScale = part.size;
    auto& mesh = child.AddComponent<MeshRenderer>();
    mesh.primitive = part.primitive;
    mesh.material = std::make_shared<Material>(part.color, part.name);
    made.push_back(&child);
  }
  return made;
}

void ObjectFactory::AddColliders(const std::vector<PartDef>& parts, const glm::vec3& frameOffset, BodyDef& def) {
  for (const PartDef& part : parts) {
    if (part.collider) def.parts.push_back(ColliderOf(part, frameOffset));
  }
}

SceneObject& ObjectFactory::BuildObject(Scene& scene, const ObjectDef& def) {
  SceneObject& root = scene.CreateObject(def.name);
  // The pieces are small on a phone's screen: their edges are lit to set them off from water and sky.
  for (SceneObject* part : AddParts(scene, root, def.parts)) part->GetComponent<MeshRenderer>()->edgeLight = true;

  auto& body = root.AddComponent<RigidBody>();
  body.def.mass = def.mass;
  if (def.friction) body.def.friction = *def.friction;
  if (def.restitution) body.def.restitution = *def.restitution;
  if (def.angularDrag) body.def.angularDrag = *def.angularDrag;
  AddColliders(def.parts, glm::vec3(0.0f), body.def);

  auto& controller = root.AddComponent<ObjectController>();
  controller.objectType = def.type;
  for (std::size_t i = 0; i < def.trailPoints.size(); ++i) {
    SceneObject& point = scene.CreateObject("Trail" + std::to_string(i), &root);
    point.localPosition = def.trailPoints[i];
    auto& trail = point.AddComponent<TrailRenderer>();
    trail.emitting = false;
    controller.trails.push_back(trail.handle<TrailRenderer>());
  }
  auto& shadow = root.AddComponent<BlobShadow>();
  shadow.size = def.blobShadowSize;
  controller.blobShadow = shadow.handle<BlobShadow>();

  if (!def.lidParts.empty()) {
    SceneObject& lid = scene.CreateObject("Lid", &root);
    for (SceneObject* part : AddParts(scene, lid, def.lidParts)) part->GetComponent<MeshRenderer>()->edgeLight = true;
    AddColliders(def.lidParts, glm::vec3(0.0f), body.def);
    auto& animator = root.AddComponent<AnimationController>();
    animator.AddState("Closed");
    animator.AddState("Open");
    Handle<SceneObject> lidHandle = lid.handle();
    animator.animateState = [lidHandle](const std::string& state, float t) {
      if (SceneObject* l = lidHandle.Get()) AnimateLid(*l, glm::vec3(0.0f), state, t);
    };
  }
  return root;
}

ObjectController& ObjectFactory::BuildTemplate(Scene& scene, const ObjectDef& def, SceneObject& parent) {
  SceneObject& templ = BuildObject(scene, def);
  templ.SetParent(&parent, false);
  const ObjectDef* source = &def;  // catalogue definitions live as long as the program
  templ.SetBuilder([source](Scene& s) -> SceneObject& {
    SceneObject& copy = BuildObject(s, *source);
    copy.SetActive(false);  // Instantiate places it before it goes live
    return copy;
  });
  return *templ.GetComponent<ObjectController>();
}

}  // namespace isle

#include "core/ObjectController.h"

#include <glm/geometric.hpp>

#include "core/GameLogic.h"
#include "platform/foundation/Layers.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/Utilities.h"
#include "platform/scene/RigidBody.h"

namespace isle {

void ObjectController::OnCreate() {
  // Found at creation as well as at start: the stack scene switches the body of a fresh copy at once.
  rb = GetComponent<RigidBody>();
}

void ObjectController::OnStart() {
  rb = GetComponent<RigidBody>();
  firstCollision = true;
}

void ObjectController::OnCollisionBegin(const CollisionEvent&) {
  if (!dropped || !firstCollision) return;
  if (GameLogic* logic = gameLogic.Get()) logic->OnObjectFirstCollide(*this);
  firstCollision = false;
  if (rb != nullptr) rb->SetMass(rb->mass() + rb->mass());
}

namespace {
constexpr float REST_SPEED = 0.2f;           // units/s
constexpr float REST_ANGULAR_SPEED = 0.15f;  // rad/s
// units; the centre of mass must be this far inside the outermost supporting points. A tip or an edge
// gives points closer together than twice this, so nothing balances on one.
constexpr float SUPPORT_MARGIN = 0.02f;
}  // namespace

bool ObjectController::IsAtRest() const {
  if (rb == nullptr) return true;
  if (rb->isKinematic() || rb->constraints() == BodyConstraints::FREEZE_ALL) return true;
  if (glm::length(rb->velocity()) > REST_SPEED || glm::length(rb->angularVelocity()) > REST_ANGULAR_SPEED) {
    return false;
  }
  const PhysicsWorld::Support support = rb->support();
  const float x = rb->centreOfMass().x;
  return support.nPoints > 0 && x >= support.minX + SUPPORT_MARGIN && x <= support.maxX - SUPPORT_MARGIN;
}

void ObjectController::OnTriggerEnter(SceneObject& volume) {
  if (volume.CompareTag("Water") && !_inWater) {
    SetInWater(true);
    if (GameLogic* logic = gameLogic.Get()) logic->OnObjectEnterWater(*this);
  }
  if (volume.CompareTag("RIP") && !died) {
    died = true;
    if (GameLogic* logic = gameLogic.Get()) logic->OnObjectFall(*this);
  }
}

void ObjectController::SetInWater(bool value) {
  _inWater = value;
  SetTrailEnabled(!value);
  if (value && rb != nullptr) {
    rb->SetVelocity(rb->velocity() * 0.2f);
    rb->SetAngularVelocity(rb->angularVelocity() * 0.2f);
    rb->SetDrag(3.0f);
  }
}

void ObjectController::SetTrailEnabled(bool value) {
  for (const auto& trail : trails) {
    if (TrailRenderer* t = trail.Get()) t->emitting = value;
  }
}

void ObjectController::SetBlobShadowEnabled(bool value) {
  if (BlobShadow* shadow = blobShadow.Get()) shadow->SetEnabled(value);
  const int layer = Layers::NameToLayer(value ? "IgnoreShadow" : "Default");
  Utilities::ForEachActiveMeshPart(sceneObject(), [layer](MeshRenderer& mesh) { mesh.sceneObject().SetLayer(layer); });
}

void ObjectController::SetRealtimeShadowEnabled(bool value) {
  Utilities::ForEachActiveMeshPart(sceneObject(), [value](MeshRenderer& mesh) {
    mesh.castShadows = value;
    mesh.receiveShadows = value;
  });
}

}  // namespace isle

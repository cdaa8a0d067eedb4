#include "core/ObjectController.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "core/GameLogic.h"
#include "platform/foundation/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/Utilities.h"
#include "platform/scene/RigidBody.h"
#include "platform/scene/Runtime.h"

namespace isle {

void ObjectController::OnCreate() {
  // Found at creation as well as at start: the stack scene switches the body of a fresh copy at once.
  rb = GetComponent<RigidBody>();
}

void ObjectController::OnStart() {
  rb = GetComponent<RigidBody>();
  firstCollision = true;
}

void ObjectController::OnCollisionBegin(const CollisionEvent& collision) {
  if (!dropped || !firstCollision) return;
  if (collision.other != nullptr) {
    if (const auto* touched = collision.other->GetComponent<ObjectController>()) firstTouchedKind = touched->objectType;
  }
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

namespace {
// How long a still balance on one point is left before the object is nudged off it, and how hard: a nudge
// too small to see, which an unstable balance (a statue on a head) grows into a fall, while a stable one (a
// plank across a round head) only rocks a degree or two and holds.
constexpr float BALANCE_SECONDS = 0.25f;
constexpr float TIP_ANGULAR_SPEED = 0.08f;  // rad/s
}  // namespace

void ObjectController::OnUpdate() {
  if (!dropped || firstCollision || _inWater || died || rb == nullptr) return;
  if (rb->isKinematic() || rb->constraints() == BodyConstraints::FREEZE_ALL) return;
  const PhysicsWorld::Support support = rb->support();
  const bool still =
      glm::length(rb->velocity()) <= REST_SPEED && glm::length(rb->angularVelocity()) <= REST_ANGULAR_SPEED;
  if (!still || support.nPoints == 0 || support.maxX - support.minX >= 2.0f * SUPPORT_MARGIN) {
    _balancedFor = 0.0f;
    _balanceHolds = false;
    return;
  }
  _balancedFor += runtime().clock().deltaTime();
  if (_balancedFor < BALANCE_SECONDS) return;
  if (_tipped) {
    _balanceHolds = true;
    return;
  }
  _tipped = true;
  _balancedFor = 0.0f;
  // Towards the side the centre of mass leans; from an exact balance, away from the island's middle, so
  // that drops either side of it end mirrored.
  const float lean = rb->centreOfMass().x - 0.5f * (support.minX + support.maxX);
  const float side = std::abs(lean) > 1e-4f ? lean : rb->centreOfMass().x;
  const float towards = side >= 0.0f ? 1.0f : -1.0f;
  // Turning about z by a negative angle carries the top towards +x.
  rb->SetAngularVelocity(rb->angularVelocity() + glm::vec3(0.0f, 0.0f, -towards * TIP_ANGULAR_SPEED));
}

bool ObjectController::IsAtRest() const {
  if (rb == nullptr) return true;
  if (rb->isKinematic() || rb->constraints() == BodyConstraints::FREEZE_ALL) return true;
  if (glm::length(rb->velocity()) > REST_SPEED || glm::length(rb->angularVelocity()) > REST_ANGULAR_SPEED) {
    return false;
  }
  const PhysicsWorld::Support support = rb->support();
  const float x = rb->centreOfMass().x;
  if (support.nPoints > 0 && _balanceHolds) return true;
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

/*
 * Ties a physics body to the time its component is live, and forwards reads and writes to that
 * body while it exists. Without a body, getters fall back to `def`, the object's position or zero.
 * Mass and drag are also written to `def`, from which the next body is built, so they outlast a
 * disable.
 */
#include "platform/scene/RigidBody.h"

#include "platform/scene/PhysicsScene.h"
#include "platform/scene/Runtime.h"

namespace isle {

bool RigidBody::FollowsObject() const { return _kinematic || _constraints == BodyConstraints::FREEZE_ALL; }

void RigidBody::OnEnable() {
  // The flags are copied from `def` once only, so disabling and enabling again keeps what the
  // setters chose since.
  if (!_settingsTaken) {
    _kinematic = def.kinematic;
    _constraints = def.constraints;
    _settingsTaken = true;
  }
  runtime().physics().Add(*this);
}

void RigidBody::OnDisable() {
  if (_physicsScene != nullptr) _physicsScene->Remove(*this);
}

void RigidBody::OnDestroy() {
  // The physics scene stays null if the component was never enabled; after a disable, Remove finds
  // a null body and returns.
  if (_physicsScene != nullptr) _physicsScene->Remove(*this);
}

void RigidBody::ApplyMotionType() {
  if (_body.IsNull()) return;
  _physicsScene->world().SetConstraints(_body, _constraints);
  // Full freezing counts as kinematic here: going from FREEZE_ALL to NONE on a body not itself
  // kinematic passes false and hands it back to physics.
  _physicsScene->world().SetKinematic(_body, FollowsObject());
}

void RigidBody::SetKinematic(bool value) {
  _settingsTaken = true;
  if (_kinematic == value) return;
  _kinematic = value;
  ApplyMotionType();
}

void RigidBody::SetConstraints(BodyConstraints value) {
  _settingsTaken = true;
  if (_constraints == value) return;
  _constraints = value;
  ApplyMotionType();
}

glm::vec3 RigidBody::velocity() const {
  if (_body.IsNull() || FollowsObject()) return glm::vec3(0.0f);
  return _physicsScene->world().GetVelocity(_body);
}

void RigidBody::SetVelocity(const glm::vec3& value) {
  // Without a body the value is dropped, not kept for the next one.
  if (!_body.IsNull()) _physicsScene->world().SetVelocity(_body, value);
}

PhysicsWorld::Support RigidBody::support() const {
  if (_body.IsNull()) return {};
  return _physicsScene->world().GetSupport(_body);
}

glm::vec3 RigidBody::centreOfMass() const {
  if (_body.IsNull()) return sceneObject().position();
  return _physicsScene->world().GetCentreOfMass(_body);
}

glm::vec3 RigidBody::angularVelocity() const {
  if (_body.IsNull() || FollowsObject()) return glm::vec3(0.0f);
  return _physicsScene->world().GetAngularVelocity(_body);
}

void RigidBody::SetAngularVelocity(const glm::vec3& value) {
  if (!_body.IsNull()) _physicsScene->world().SetAngularVelocity(_body, value);
}

float RigidBody::mass() const { return _body.IsNull() ? def.mass : _physicsScene->world().GetMass(_body); }

void RigidBody::SetMass(float value) {
  def.mass = value;
  if (!_body.IsNull()) _physicsScene->world().SetMass(_body, value);
}

float RigidBody::drag() const { return _body.IsNull() ? def.linearDrag : _physicsScene->world().GetLinearDrag(_body); }

void RigidBody::SetDrag(float value) {
  def.linearDrag = value;
  if (!_body.IsNull()) _physicsScene->world().SetLinearDrag(_body, value);
}

}  // namespace isle
